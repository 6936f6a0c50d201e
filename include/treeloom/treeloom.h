// SPDX-License-Identifier: MIT
// Umbrella header: includes every public header of treeloom.
#ifndef TREELOOM_TREELOOM_H_
#define TREELOOM_TREELOOM_H_

#include "treeloom/anchor.h"
#include "treeloom/binary.h"
#include "treeloom/directives.h"
#include "treeloom/dump.h"
#include "treeloom/emit_from_events.h"
#include "treeloom/emitter.h"
#include "treeloom/emitter_containers.h"
#include "treeloom/emitter_enums.h"
#include "treeloom/emitter_manip.h"
#include "treeloom/emitter_style.h"
#include "treeloom/event_handler.h"
#include "treeloom/exceptions.h"
#include "treeloom/export.h"
#include "treeloom/graph_builder.h"
#include "treeloom/load.h"
#include "treeloom/mark.h"
#include "treeloom/node/convert.h"
#include "treeloom/node/node.h"
#include "treeloom/node/node_builder.h"
#include "treeloom/node/node_events.h"
#include "treeloom/node/node_walker.h"
#include "treeloom/node/type.h"
#include "treeloom/null.h"
#include "treeloom/ostream_wrapper.h"
#include "treeloom/parser.h"

#endif  // TREELOOM_TREELOOM_H_
