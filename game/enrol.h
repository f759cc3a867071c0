// Enrolment of a new player.
#pragma once

#include "game/gamefiles.h"

void EnrolPlayer();
// The lands and their owners (on the local screen the owners stand in
// column 23 beside their lands).
void ShowLandTable(const LandTable& table);
