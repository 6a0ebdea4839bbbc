// SPDX-License-Identifier: MIT
#pragma once

// Where everything of the main window sits: left, top, width and height in pixels of its client
// area, as the product lays the window out.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace korva::geometry {

inline constexpr QSize kClientArea{490, 348};
inline constexpr int kFontPixels = 11; // "MS Sans Serif" at 8 points

inline constexpr QPoint kDatabaseLabel{10, 10};
inline constexpr QRect kDatabaseBox{10, 30, 470, 21};
inline constexpr QRect kStatusPane{171, 6, 145, 19};

inline constexpr QRect kListPanel{10, 57, 470, 234};
inline constexpr int kListPanelBorder = 3;
inline constexpr int kClientIdWidth = 100;
inline constexpr int kClientNameWidth = 250;
inline constexpr int kTotalFormsWidth = 93;

inline constexpr QRect k1095B{13, 303, 58, 17};
inline constexpr QRect k1095C{78, 303, 58, 17};
inline constexpr QPoint kSelectLabel{143, 304};
inline constexpr QRect kMeter{220, 298, 101, 25};
// The check button sits where the meter shows during a run (never both at once).
inline constexpr QRect kCheck{250, 298, 71, 25};
inline constexpr QRect kBegin{329, 298, 71, 25};
inline constexpr QRect kClose{407, 298, 71, 25};
inline constexpr int kStatusBarHeight = 19;

} // namespace korva::geometry
