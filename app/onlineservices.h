#pragma once
// Hooks the online services into the program: their messages go through the
// program's message helpers (app/services.h), and the place lookup uses the
// map API key kept in the settings file.

// Routes the online services' notices to Services().ShowMessage and their
// errors to ReportError.
void RouteOnlineMessages();
// Undoes RouteOnlineMessages.
void UnrouteOnlineMessages();

// Reads the map API key ("MapApiKey" in the section "Orvatide" of the
// settings file) into the program-wide map service configuration. A missing
// file or key leaves the key empty.
void LoadMapApiKey();
