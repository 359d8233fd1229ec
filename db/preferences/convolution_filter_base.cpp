#include "db/preferences/convolution_filter_base.h"

#include "core/values/blob.h"
#include "db/preferences/preference_content.h"

#include <bit>
#include <cstring>

namespace vemi::db {

namespace {

// Both set_kernel and read_payload reject any other size, and write_payload writes coefficients
// only for these two sizes.
bool valid_size(std::int32_t size)
{
    return size == 3 || size == 5;
}

// The coefficients are stored as raw little-endian doubles whatever the
// blob's byte order.
void to_little_endian(double value, std::uint8_t (&bytes)[8])
{
    // Byte i gets bits 8i to 8i+7 of the IEEE bit pattern, so the output bytes do not depend on
    // the host's byte order.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double from_little_endian(const std::uint8_t* bytes)
{
    // This reverses to_little_endian: byte 0 becomes the lowest eight bits, and the pattern is
    // reinterpreted as a double.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

template <typename Char>
std::shared_ptr<oconvolution_filter_base_1_0_0_0<Char>> oconvolution_filter_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    auto item = std::make_shared<oconvolution_filter_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    // The item returned is the one passed through item_base::linked, not the freshly made object.
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
oconvolution_filter_base_1_0_0_0<Char>::oconvolution_filter_base_1_0_0_0(const string_type& type,
                                                                         const string_type& version)
    : convolution_filter_base<Char>(type, version), m_coefficients(9, 0.0)
{
    // Index 4 is the centre of the 3 x 3 grid, so with the default size 3 and normalization 1.0
    // the kernel starts as the identity.
    m_coefficients[4] = 1.0;
}

template <typename Char>
const double* oconvolution_filter_base_1_0_0_0<Char>::get_kernel(double& normalization) const
{
    normalization = m_normalization;
    // The pointer is into m_coefficients, and set_kernel or read_payload reassign that vector, so
    // callers should not keep the pointer across them.
    return m_coefficients.data();
}

template <typename Char>
bool oconvolution_filter_base_1_0_0_0<Char>::set_kernel(int size, const double* coefficients, double normalization)
{
    if (!valid_size(size) || !coefficients)
        return false;
    // The caller must supply exactly size x size values: 9 for size 3, 25 for size 5. The vector
    // takes that length.
    m_coefficients.assign(coefficients, coefficients + size * size);
    m_size = size;
    m_normalization = normalization;
    return true;
}

template <typename Char>
bool oconvolution_filter_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    return detail::same_preference_content<oconvolution_filter_base_1_0_0_0>(
        *this, other, [&](const oconvolution_filter_base_1_0_0_0& that) {
            // Doubles are compared exactly, so two kernels that differ only by rounding count as
            // different.
            return m_size == that.m_size && m_normalization == that.m_normalization &&
                   m_coefficients == that.m_coefficients;
        });
}

template <typename Char>
typename item_base<Char>::pointer oconvolution_filter_base_1_0_0_0<Char>::new_instance() const
{
    // The blank instance has empty type and version strings and the identity kernel from the
    // constructor.
    return std::make_shared<oconvolution_filter_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void oconvolution_filter_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    // Any convolution_filter_base is accepted as a target, not only this version. The copy goes
    // through the target's own set_kernel, and copying onto itself is skipped.
    if (auto* other = dynamic_cast<convolution_filter_base<Char>*>(&target); other && other != this)
        other->set_kernel(m_size, m_coefficients.data(), m_normalization);
}

template <typename Char>
void oconvolution_filter_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    blob.write_int32(m_size);
    blob.write_double(m_normalization);
    if (!valid_size(m_size))
        return;
    // This writes every stored coefficient, 9 or 25 of them, at 8 bytes each.
    for (double c : m_coefficients) {
        std::uint8_t bytes[8];
        to_little_endian(c, bytes);
        blob.write_bytes(bytes, 8);
    }
}

template <typename Char>
bool oconvolution_filter_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    int error = 0;
    const std::int32_t size = blob.read_int32(error);
    if (error || !valid_size(size))
        return false;
    const double normalization = blob.read_double(error);
    // Worked example: size 3 gives 9 coefficients and 72 bytes, and size 5 gives 25 coefficients
    // and 200 bytes. The remaining length is checked before the buffer is allocated or any bytes
    // are read.
    const auto count = static_cast<std::uint32_t>(size * size);
    if (error || blob.remaining() < count * 8)
        return false;
    std::vector<std::uint8_t> bytes(count * 8);
    blob.read_bytes(bytes.data(), count * 8, error);
    if (error)
        return false;
    // Members are assigned only here, after every read has succeeded.
    m_size = size;
    m_normalization = normalization;
    m_coefficients.assign(count, 0.0);
    for (std::uint32_t i = 0; i < count; ++i)
        m_coefficients[i] = from_little_endian(&bytes[i * 8]);
    return true;
}

// These explicit instantiations match the extern template declarations in the header.
template class oconvolution_filter_base_1_0_0_0<wchar_t>;
template class oconvolution_filter_base_1_0_0_0<char>;

} // namespace vemi::db
