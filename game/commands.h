// The peaceful main-menu commands.
#pragma once

void ShowMaps();
void ShowStatus();
void UpgradeBase();
void Store();
