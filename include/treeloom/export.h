// SPDX-License-Identifier: MIT
// The one export macro of the library. Everything is hidden by default; only
// declarations marked TREELOOM_API are visible at the boundary of the shared
// object.
#ifndef TREELOOM_EXPORT_H_
#define TREELOOM_EXPORT_H_

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(TREELOOM_BUILDING)
#define TREELOOM_API __declspec(dllexport)
#else
#define TREELOOM_API __declspec(dllimport)
#endif
#else
#define TREELOOM_API __attribute__((visibility("default")))
#endif

#endif  // TREELOOM_EXPORT_H_
