/*
 * Keeps the matrix state of a render pass. reset restores identities, push and pop save and
 * restore the six model-dependent matrices on a stack of heap arrays, and multiply_model_matrix
 * folds a local transform in and refreshes the derived matrices.
 */
#include "graphics/render_info.h"

#include "graphics/renderer.h"

namespace vemi::graphics {

render_info::render_info(std::shared_ptr<renderer> owner) : m_renderer(std::move(owner)) {}

render_info::~render_info() = default;

void render_info::reset()
{
    for (matrix4* m : {&projection, &view, &inverse_view, &model, &inverse_model, &model_view, &inverse_model_view,
                       &normal_matrix, &model_view_projection})
        *m = identity_matrix4();
    block.fill(0.0);
}

void render_info::push_matrices()
{
    // projection, view and inverse_view are not saved; multiply_model_matrix does not change them
    // either.
    m_stack.push_back(std::make_unique<std::array<matrix4, 6>>(std::array<matrix4, 6>{
        model, inverse_model, model_view, inverse_model_view, normal_matrix, model_view_projection}));
}

void render_info::pop_matrices()
{
    if (m_stack.empty())
        return;
    const std::array<matrix4, 6>& saved = *m_stack.back();
    model = saved[0];
    inverse_model = saved[1];
    model_view = saved[2];
    inverse_model_view = saved[3];
    normal_matrix = saved[4];
    model_view_projection = saved[5];
    m_stack.pop_back();
}

void render_info::multiply_model_matrix(const matrix4& local)
{
    multiply_matrix4(model, local);
    invert_matrix4(model, inverse_model);
    multiply_matrix4(model_view, local);
    invert_matrix4(model_view, inverse_model_view);
    // Must follow the inversion above, since it transposes the freshly computed inverse_model.
    normal_matrix = transpose_matrix4(inverse_model);
    multiply_matrix4(model_view_projection, local);
}

} // namespace vemi::graphics
