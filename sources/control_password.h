#pragma once

// The passwords of the command-file control.  The "Password" setting holds
// the control password enciphered under the program's fixed AES-256-CBC key
// as hexadecimal text; a command file may carry its login password as
// "Encrypted Password", Base64 of DES-CFB64 under the control password.
// Every failure gives the empty password; secrets are wiped from the buffers
// they passed through.

#include <string>

namespace vemi {

// The plain control password of a "Password" setting; empty when the text is
// too short, not whole 16-byte blocks, or does not decipher to a sound text.
std::wstring decode_control_password(const std::wstring& setting);
// The "Password" setting for `password` (at most 999 characters; longer ones
// give an empty text).  Characters outside the Basic Multilingual Plane are
// written as UTF-16 pairs.
std::wstring encode_control_password(const std::wstring& password);

// The setting's AES-256 key and initialisation vector as hexadecimal text,
// for the tools that write the setting (docs/command-files.md).
void control_password_cipher(std::string& key_hex, std::string& iv_hex);

// The bytes of strict Base64 text (ASCII only, length a multiple of 4, "="
// only at the end); false for anything else.
bool decode_base64(const std::wstring& text, std::string& out);

// The login password of "Encrypted Password" `text` under the 8-character
// control password; empty when either is unusable (the control password is
// not 8 UTF-8 bytes, the Base64 is bad, the key is weak, or the plain text
// is no UTF-8).
std::wstring decrypt_command_password(const std::wstring& text, const std::wstring& control_password);

// Overwrites the characters of `text` where they lie and empties it.
void wipe_secret_text(std::wstring& text);

} // namespace vemi
