// SPDX-License-Identifier: MIT
// The small enumerations that the parts of the emitter share: how far a
// setting change reaches, the kind and style of an open collection, and the
// kind of thing about to be written.
#ifndef TREELOOM_EMITTER_ENUMS_H_
#define TREELOOM_EMITTER_ENUMS_H_

namespace YAML {

struct FmtScope {
  enum value {
    Local,   ///< until the next node (for a collection, until its end)
    Global,  ///< until changed again
  };
};

struct GroupType {
  enum value { NoGroup, Seq, Map };
};

struct FlowType {
  enum value {
    Unset,  ///< no open collection
    Flow,
    Block,
  };
};

struct EmitterNodeType {
  enum value {
    NoNode,    ///< a comment or line break
    Property,  ///< an anchor or tag
    Scalar,    ///< a scalar, alias or null
    FlowSeq,
    BlockSeq,
    FlowMap,
    BlockMap,
  };
};

}  // namespace YAML

#endif  // TREELOOM_EMITTER_ENUMS_H_
