#pragma once

#include <cstdint>

/** Which of a control's colours a look-and-feel is asked for. */
enum QZThemeColor : std::int32_t
{
    QZThemeColorMain = 0,  ///< the row's colour
    QZThemeColorHover = 1, ///< the row's hover colour when it has one, else its colour
};
