// Enrolment of a new player.
#pragma once

#include "game/gamefiles.h"

void EnrolPlayer();
// Finish the enrolment of a player loaded from his file: a land his file
// names and the land table leaves unowned gets him as its ruler, and a
// missing list line is added.
void CompleteEnrolment(const PlayerRecord& rec);
// The lands and their owners (on the local screen the owners stand in
// column 23 beside their lands).
void ShowLandTable(const LandTable& table);
