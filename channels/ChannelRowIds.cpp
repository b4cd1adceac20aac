/*
 * Finds out what each row of the channel list is. A row is a channel row when its ID cell holds
 * text. A parameter row belongs to the nearest channel row above it, within the parameter count.
 * ID texts are read as clamped 32-bit numbers.
 */
#include "ChannelRowIds.h"

#include <limits>

#include "ChannelParameters.h"
#include "Listbox.h"
#include "Text.h"

namespace ChannelRows {

int32_t IdOfText(const QString& text) {
    const int64_t id = CLong(text);
    // Clamps rather than wraps, so 5000000000 gives 2147483647, not 705032704.
    if (id > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (id < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(id);
}

bool IsChannelRow(const Listbox& list, int32_t row) {
    return row >= 0 && row < list.ListCount() && !list.Cell(row, kIdColumn).isEmpty();
}

std::optional<ParameterRowPlace> ParameterRowAt(const Listbox& list, int32_t row) {
    if (row < 0 || row >= list.ListCount() || IsChannelRow(list, row)) return std::nullopt;
    // Searches upward and stops at the first channel row, so offset 1 is the row just beneath it.
    // A row farther down than the parameter count gets none.
    for (int32_t offset = 1; offset <= kChannelParameterCount && row - offset >= 0; ++offset) {
        const int32_t channelRow = row - offset;
        if (!IsChannelRow(list, channelRow)) continue;
        return ParameterRowPlace{channelRow, IdOfText(list.Cell(channelRow, kIdColumn)), offset};
    }
    return std::nullopt;
}

}  // namespace ChannelRows
