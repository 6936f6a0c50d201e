// SPDX-License-Identifier: MIT
// EmitterStyle: the style of a collection, as read or as requested.
#ifndef TREELOOM_EMITTER_STYLE_H_
#define TREELOOM_EMITTER_STYLE_H_

namespace YAML {

struct EmitterStyle {
  enum value {
    Default,  ///< no particular style
    Block,    ///< indentation and indicator lines
    Flow,     ///< brackets and braces
  };
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_STYLE_H_
