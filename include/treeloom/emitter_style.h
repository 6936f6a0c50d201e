// SPDX-License-Identifier: MIT
// EmitterStyle: the style of a collection, as read or as requested.
#ifndef TREELOOM_EMITTER_STYLE_H_
#define TREELOOM_EMITTER_STYLE_H_

namespace YAML {

// The kinds share names with other values of the namespace (the Block and Flow manipulators),
// and are always named through the struct, so the shadowing that clang's
// -Wshadow reports here is harmless; it is silenced so that programs built
// with that warning as an error can include this header.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wshadow"
#endif
struct EmitterStyle {
  enum value {
    Default,  ///< no particular style
    Block,    ///< indentation and indicator lines
    Flow,     ///< brackets and braces
  };
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace YAML

#endif  // TREELOOM_EMITTER_STYLE_H_
