#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kelvane {

// The row moves of the utility editors' grids ("Move Up", "Move Down", "Delete"), for any row type with a
// path. `hasPath(row)` tells whether a row holds a path. Each returns the row that is current afterwards.

// Swaps the current row with the one above; nothing on the first row.
template <class Row> std::size_t MoveGridRowUp(std::vector<Row>& rows, std::size_t current) {
    if (current == 0 || current >= rows.size())
        return current;
    std::swap(rows[current], rows[current - 1]);
    return current - 1;
}

// Swaps the current row with the one below when that row has a path; otherwise nothing moves.
template <class Row, class HasPath>
std::size_t MoveGridRowDown(std::vector<Row>& rows, std::size_t current, HasPath hasPath) {
    if (current + 1 >= rows.size() || !hasPath(rows[current + 1]))
        return current;
    std::swap(rows[current], rows[current + 1]);
    return current + 1;
}

// Removes the current row and every row without a path, closing the gaps; the grid keeps its number of rows
// (blank rows are added at the end). The current row stays where it was, or on the last row with a path.
template <class Row, class HasPath>
std::size_t DeleteGridRow(std::vector<Row>& rows, std::size_t current, HasPath hasPath) {
    const std::size_t size = rows.size();
    std::vector<Row> kept;
    for (std::size_t i = 0; i < size; ++i)
        if (i != current && hasPath(rows[i]))
            kept.push_back(std::move(rows[i]));
    const std::size_t filled = kept.size();
    kept.resize(size);
    rows = std::move(kept);
    if (filled == 0)
        return 0;
    return current < filled ? current : filled - 1;
}

} // namespace kelvane
