#pragma once

#include "graphics/geometry.h"

#include <array>
#include <memory>
#include <vector>

namespace vemi::graphics {

class renderer;

// The matrix state of one render pass, handed down the item tree.  Drivers
// place primitives with viewport x projection x view x model.  Items push
// the six model-dependent matrices, multiply their local matrix in, draw and
// pop.  One thread at a time (the pass's).
class render_info
{
public:
    explicit render_info(std::shared_ptr<renderer> owner);
    virtual ~render_info();
    render_info(const render_info&) = delete;
    render_info& operator=(const render_info&) = delete;

    const std::shared_ptr<renderer>& get_renderer() const { return m_renderer; }

    // The nine matrices back to identity and the block to 0; saved blocks stay.
    void reset();
    // Saves model, inverse_model, model_view, inverse_model_view,
    // normal_matrix and model_view_projection.
    void push_matrices();
    // Restores the last saved six; nothing when none is saved.
    void pop_matrices();
    std::size_t saved_count() const { return m_stack.size(); }
    // model and model_view and model_view_projection times `local`; the
    // inverses recomputed into their old contents (a singular product keeps
    // the previous inverse) and normal_matrix = transpose(inverse_model).
    void multiply_model_matrix(const matrix4& local);

    matrix4 projection = identity_matrix4();
    matrix4 view = identity_matrix4();
    matrix4 inverse_view = identity_matrix4();
    matrix4 model = identity_matrix4();
    matrix4 inverse_model = identity_matrix4();
    matrix4 model_view = identity_matrix4();
    matrix4 inverse_model_view = identity_matrix4();
    matrix4 normal_matrix = identity_matrix4();
    matrix4 model_view_projection = identity_matrix4();
    std::array<double, 8> block{};

private:
    std::shared_ptr<renderer> m_renderer;
    std::vector<std::unique_ptr<std::array<matrix4, 6>>> m_stack;
};

} // namespace vemi::graphics
