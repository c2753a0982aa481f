#pragma once
// The clock's pictures and sounds in the Qt resource system.

namespace orvatide {

// Registers the resources ":/Moon200x200" and ":/Bell0" .. ":/Bell4".
// Safe to call more than once.
void InitMediaResources();

} // namespace orvatide
