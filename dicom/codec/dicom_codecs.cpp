/*
 * Registers and removes the DICOM toolkit's codecs as one unit under a mutex: the standard JPEG,
 * JPEG-LS and RLE codecs through their registration classes, and the JPEG 2000 decoders and
 * encoders as objects owned here. A non-empty g_jpeg2000 marks the registry as set up, so a
 * repeated call of either function returns without effect.
 */
#include "dicom/codec/dicom_codecs.h"

#include "dicom/codec/codec_log.h"
#include "dicom/codec/j2k_codec.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmjpls/djencode.h>

#include <mutex>

namespace vemi {

namespace {

// The JPEG 2000 codecs and their parameters, alive between registration and
// clean-up.  Guarded by g_mutex.
struct jpeg2000_codecs
{
    // Both parameters are handed to the registry by address, so they live in this struct next to
    // the codecs that use them.
    DJCodecParameter decoder_parameter{ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default};
    DJCodecParameter encoder_parameter{ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default,
                                       OFFalse, OFFalse, OFFalse,
                                       OFTrue,  // optimised Huffman tables
                                       0, 0, 0, OFTrue, ESS_444, OFFalse, OFFalse};
    // The registry keeps only pointers to these objects; they must outlive their registration.
    DJDecoder2k decoder;
    DJDecoder2kLossLess lossless_decoder;
    DJEncoder2k encoder;
    DJEncoder2kLossLess lossless_encoder;
};

std::mutex g_mutex;
// Non-empty exactly while the codecs are registered.
std::unique_ptr<jpeg2000_codecs> g_jpeg2000; // guarded by g_mutex

} // namespace

void register_dicom_codecs(std::shared_ptr<logger> log)
{
    const std::lock_guard guard(g_mutex);
    if (g_jpeg2000)
        return;
    // Set before any codec is registered so that messages from their first use reach the logger.
    set_codec_logger(std::move(log));
    auto codecs = std::make_unique<jpeg2000_codecs>();

    // The standard JPEG decoders get the same decompression settings as decoder_parameter above.
    DJDecoderRegistration::registerCodecs(EDC_photometricInterpretation, EUC_default, EPC_default, OFFalse);
    DcmCodecList::registerCodec(&codecs->decoder, nullptr, &codecs->decoder_parameter);
    DcmCodecList::registerCodec(&codecs->lossless_decoder, nullptr, &codecs->decoder_parameter);

    DJEncoderRegistration::registerCodecs(ECC_lossyYCbCr, EUC_default,
                                          OFTrue,  // optimised Huffman tables
                                          0, 0, 0, OFTrue, ESS_444,
                                          OFFalse, // no YBR 4:2:2
                                          OFFalse, 0, 0, 0.0, 0.0, 0, 0, 0, 0, OFTrue, OFFalse, OFFalse, OFFalse,
                                          OFTrue);
    DcmCodecList::registerCodec(&codecs->encoder, nullptr, &codecs->encoder_parameter);
    DcmCodecList::registerCodec(&codecs->lossless_encoder, nullptr, &codecs->encoder_parameter);

    // JPEG-LS with the toolkit's own defaults (its default thresholds follow
    // the sample range).
    DJLSEncoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs(OFFalse, OFFalse);
    DcmRLEEncoderRegistration::registerCodecs(OFFalse, 0, OFTrue, OFFalse);
    // Moving the unique_ptr leaves the codec objects where they are, so the addresses given to the
    // registry stay valid.
    g_jpeg2000 = std::move(codecs);
}

void unregister_dicom_codecs()
{
    const std::lock_guard guard(g_mutex);
    if (!g_jpeg2000)
        return;
    // Every codec object is deregistered before reset destroys it, so the registry is left holding
    // no pointer to a destroyed codec.
    DJDecoderRegistration::cleanup();
    DcmCodecList::deregisterCodec(&g_jpeg2000->decoder);
    DcmCodecList::deregisterCodec(&g_jpeg2000->lossless_decoder);
    DJEncoderRegistration::cleanup();
    DcmCodecList::deregisterCodec(&g_jpeg2000->encoder);
    DcmCodecList::deregisterCodec(&g_jpeg2000->lossless_encoder);
    DJLSEncoderRegistration::cleanup();
    DJLSDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
    DcmRLEEncoderRegistration::cleanup();
    g_jpeg2000.reset();
    set_codec_logger(nullptr);
}

} // namespace vemi
