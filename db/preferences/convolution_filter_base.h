#pragma once

#include "db/preferences/preference_item_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// A convolution filter ("CF"): a square kernel of 3 x 3 or 5 x 5
// coefficients and the normalization value the weighted sum is divided by.
// Payload: int32 size, double normalization, then size x size doubles as
// raw little-endian bytes, never byte-swapped.
template <typename Char>
class convolution_filter_base : public preference_item_base<Char>
{
public:
    using preference_item_base<Char>::preference_item_base;

    virtual int get_size() const = 0;
    // The size x size coefficients, owned by the item.
    virtual const double* get_kernel(double& normalization) const = 0;
    // False, changing nothing, for a size other than 3 or 5.  Copies size x
    // size coefficients.
    virtual bool set_kernel(int size, const double* coefficients, double normalization) = 0;
};

// Format version "1.0.0.0".
template <typename Char>
class oconvolution_filter_base_1_0_0_0 : public convolution_filter_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    static std::shared_ptr<oconvolution_filter_base_1_0_0_0> create(const string_type& type,
                                                                    const string_type& version,
                                                                    const string_type& id, const string_type& name);
    // The 3 x 3 identity filter.
    oconvolution_filter_base_1_0_0_0(const string_type& type, const string_type& version);

    int get_size() const override { return m_size; }
    const double* get_kernel(double& normalization) const override;
    bool set_kernel(int size, const double* coefficients, double normalization) override;

    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<Char>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    std::int32_t m_size = 3;
    double m_normalization = 1.0;
    std::vector<double> m_coefficients;
};

extern template class oconvolution_filter_base_1_0_0_0<wchar_t>;
extern template class oconvolution_filter_base_1_0_0_0<char>;

} // namespace vemi::db
