// SPDX-License-Identifier: MIT
// Umbrella header: includes every public header of treeloom.
#ifndef TREELOOM_TREELOOM_H_
#define TREELOOM_TREELOOM_H_

#include "treeloom/exceptions.h"
#include "treeloom/export.h"
#include "treeloom/mark.h"
#include "treeloom/null.h"

#endif  // TREELOOM_TREELOOM_H_
