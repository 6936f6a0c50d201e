// SPDX-License-Identifier: MIT
// Base64 both ways. The bytes encode to a multiple of four characters of
// the alphabet that decode back to them; the input read as Base64 text
// decodes without fault to at most three bytes per four characters, and
// what it gives encodes and decodes stably. A Binary value written by the
// emitter loads back as its Base64 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "treeloom/binary.h"
#include "treeloom/emitter.h"
#include "treeloom/load.h"
#include "treeloom/node/node.h"

using treeloom_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  const std::string encoded = YAML::EncodeBase64(data, size);
  Check(encoded.size() == (size + 2) / 3 * 4, "encoded length");
  Check(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz0123456789+/=") ==
            std::string::npos,
        "a character outside the alphabet", encoded);
  Check(YAML::DecodeBase64(encoded) == bytes, "encoded bytes decode otherwise",
        encoded);

  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<unsigned char> decoded = YAML::DecodeBase64(text);
  Check(decoded.size() <= size / 4 * 3, "more bytes than the text holds");
  if (!decoded.empty()) {
    const std::string again = YAML::EncodeBase64(decoded.data(), decoded.size());
    Check(YAML::DecodeBase64(again) == decoded, "re-encoding is not stable",
          again);
  }

  YAML::Emitter out;
  out << YAML::Binary(data, size);
  Check(out.good(), "writing a Binary failed", out.GetLastError());
  const YAML::Node node = YAML::Load(std::string(out.c_str(), out.size()));
  Check(node.Tag() == "tag:yaml.org,2002:binary", "the tag of a Binary",
        node.Tag());
  Check(node.Scalar() == encoded, "a Binary loads as other text", out.c_str());
  return 0;
}
