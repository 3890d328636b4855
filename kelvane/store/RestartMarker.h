#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// The restart marker InfiniteRestarts/<recno>_ContinueRestarts.cont (RestartMarkerPath), whose presence lets
// a restarting item go on.
void CreateRestartMarker(std::int32_t recNo);
bool RestartMarkerExists(std::int32_t recNo, std::string* path = nullptr);
// Deletes the marker; once it is gone, clears RSTART_EX, INFINSTART, RESTARTS and DELAYSECS of the item's
// row (failures there go to the operation log) and returns true. False when there was no marker or it
// could not be deleted.
bool EndRestarts(std::int32_t recNo);

} // namespace kelvane
