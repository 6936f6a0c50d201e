// SPDX-License-Identifier: MIT
// Every public header, included by a program built with the strictest
// warnings its users may turn on, must compile without a diagnostic.
#include "treeloom/treeloom.h"

int main() { return YAML::IsNullString("~") ? 0 : 1; }
