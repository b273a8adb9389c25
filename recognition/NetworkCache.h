#pragma once
// The digit network's file in a binary form beside it, read at start instead of parsing the JSON
// text (which stays the source: the binary form is made from it at build time and names the text
// it was made from). A binary form that does not match its JSON file byte for byte, was written on
// a machine of another byte order or is damaged is not used; the JSON is read then.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "recognition/NeuralNet.h"

namespace steplog::NeuralNetwork {

// Where the binary form of a network file lies: "neuralNetwork.json" -> "neuralNetwork.bin".
std::filesystem::path CachePathFor(const std::filesystem::path& jsonFile);
// A 64-bit digest of the JSON text, to tell that the binary form was made from this very text.
uint64_t TextDigest(std::string_view text);
// The binary form of `backup`, read from `jsonText`.
std::string WriteCache(const JsonNetBackup& backup, std::string_view jsonText);
// The network of a binary form made from exactly `jsonText`; nothing when it was made from another
// text or cannot be used.
std::optional<JsonNetBackup> ReadCache(std::string_view cache, std::string_view jsonText);
// The same for the binary form beside a network file (CachePathFor), when there is one: the JSON
// file is only read through for its digest, and the weights straight from the binary form.
std::optional<JsonNetBackup> LoadCache(const std::filesystem::path& jsonFile);

}  // namespace steplog::NeuralNetwork
