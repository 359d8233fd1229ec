#pragma once

// The four JPEG 2000 codecs the DICOM layer adds to the toolkit's codec
// registry, built on the toolkit's generic codec interface.  Stateless: the
// registry shares them between threads; each call makes its own engine
// (j2k_engine.h).  Internal to the DICOM layer.  The codec parameter they are
// registered with must be a DJCodecParameter.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmjpeg/djcparam.h>

#include "dicom/codec/j2k_engine.h"

namespace vemi {

// What every codec here shares: the one JPEG 2000 syntax it handles, and
// EC_IllegalCall from each toolkit direction it does not take (a decoder
// does not encode, an encoder does not decode).
class j2k_codec_base : public DcmCodec
{
public:
    OFCondition decode(const DcmRepresentationParameter* from_parameter, DcmPixelSequence* sequence,
                       DcmPolymorphOBOW& uncompressed, const DcmCodecParameter* cp, const DcmStack& stack,
                       OFBool& remove_old_representation) const override;
    OFCondition decodeFrame(const DcmRepresentationParameter* from_parameter, DcmPixelSequence* sequence,
                            const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frame, Uint32& start_fragment,
                            void* buffer, Uint32 buffer_size, OFString& color_model) const override;
    OFCondition encode(const Uint16* pixels, const Uint32 length, const DcmRepresentationParameter* to_parameter,
                       DcmPixelSequence*& sequence, const DcmCodecParameter* cp, DcmStack& stack,
                       OFBool& remove_old_representation) const override;
    OFCondition encode(const E_TransferSyntax from_syntax, const DcmRepresentationParameter* from_parameter,
                       DcmPixelSequence* from_sequence, const DcmRepresentationParameter* to_parameter,
                       DcmPixelSequence*& to_sequence, const DcmCodecParameter* cp, DcmStack& stack,
                       OFBool& remove_old_representation) const override;
    OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* from_parameter,
                                                DcmPixelSequence* sequence, const DcmCodecParameter* cp,
                                                DcmItem* dataset, OFString& color_model) const override;

    virtual E_TransferSyntax supportedTransferSyntax() const = 0;
};

// Decoding of either JPEG 2000 syntax, whole pixel sequences or single frames.
class j2k_codec_decoder : public j2k_codec_base
{
public:
    OFCondition decode(const DcmRepresentationParameter* from_parameter, DcmPixelSequence* sequence,
                       DcmPolymorphOBOW& uncompressed, const DcmCodecParameter* cp, const DcmStack& stack,
                       OFBool& remove_old_representation) const override;
    OFCondition decodeFrame(const DcmRepresentationParameter* from_parameter, DcmPixelSequence* sequence,
                            const DcmCodecParameter* cp, DcmItem* dataset, Uint32 frame, Uint32& start_fragment,
                            void* buffer, Uint32 buffer_size, OFString& color_model) const override;
    OFBool canChangeCoding(const E_TransferSyntax from_syntax, const E_TransferSyntax to_syntax) const override;
    OFCondition determineDecompressedColorModel(const DcmRepresentationParameter* from_parameter,
                                                DcmPixelSequence* sequence, const DcmCodecParameter* cp,
                                                DcmItem* dataset, OFString& color_model) const override;

    // True: the output sample width comes from Bits Allocated, since a JPEG
    // 2000 stream carries no JPEG markers to read the precision from.
    virtual OFBool precisionFromBitsAllocated() const { return OFTrue; }
    // A new engine, owned by the caller.
    virtual DJDecoder* createDecoderInstance(const DcmRepresentationParameter* parameter, const DJCodecParameter* cp,
                                             Uint8 bits_per_sample, OFBool is_ybr) const;
};

class DJDecoder2k : public j2k_codec_decoder
{
public:
    E_TransferSyntax supportedTransferSyntax() const override { return EXS_JPEG2000; }
};

class DJDecoder2kLossLess : public j2k_codec_decoder
{
public:
    E_TransferSyntax supportedTransferSyntax() const override { return EXS_JPEG2000LosslessOnly; }
};

// Encoding of uncompressed pixel data into either JPEG 2000 syntax.
class j2k_codec_encoder : public j2k_codec_base
{
public:
    using j2k_codec_base::encode;
    OFCondition encode(const Uint16* pixels, const Uint32 length, const DcmRepresentationParameter* to_parameter,
                       DcmPixelSequence*& sequence, const DcmCodecParameter* cp, DcmStack& stack,
                       OFBool& remove_old_representation) const override;
    OFBool canChangeCoding(const E_TransferSyntax from_syntax, const E_TransferSyntax to_syntax) const override;

    virtual OFBool isLosslessProcess() const = 0;
    // The text for Derivation Description (0008,2111).
    virtual void createDerivationDescription(const DcmRepresentationParameter* parameter,
                                             const DJCodecParameter* cp, Uint8 bits_per_sample, double ratio,
                                             OFString& text) const = 0;
    // A new engine, owned by the caller.
    virtual DJCompressIJG2kBit* createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                      const DJCodecParameter* cp, Uint8 bits_per_sample) const = 0;

protected:
    // The quality of a lossy representation parameter; 0 (lossless) for a
    // lossless one, 90 without any.
    static Uint8 quality_of(const DcmRepresentationParameter* parameter);
};

class DJEncoder2k : public j2k_codec_encoder
{
public:
    E_TransferSyntax supportedTransferSyntax() const override { return EXS_JPEG2000; }
    OFBool isLosslessProcess() const override { return OFFalse; }
    void createDerivationDescription(const DcmRepresentationParameter* parameter, const DJCodecParameter* cp,
                                     Uint8 bits_per_sample, double ratio, OFString& text) const override;
    DJCompressIJG2kBit* createEncoderInstance(const DcmRepresentationParameter* parameter,
                                              const DJCodecParameter* cp, Uint8 bits_per_sample) const override;
};

class DJEncoder2kLossLess : public j2k_codec_encoder
{
public:
    E_TransferSyntax supportedTransferSyntax() const override { return EXS_JPEG2000LosslessOnly; }
    OFBool isLosslessProcess() const override { return OFTrue; }
    void createDerivationDescription(const DcmRepresentationParameter* parameter, const DJCodecParameter* cp,
                                     Uint8 bits_per_sample, double ratio, OFString& text) const override;
    DJCompressIJG2kBit* createEncoderInstance(const DcmRepresentationParameter* parameter,
                                              const DJCodecParameter* cp, Uint8 bits_per_sample) const override;
};

// The compression ratio as the derivation texts show it.
OFString format_compression_ratio(double ratio);

} // namespace vemi
