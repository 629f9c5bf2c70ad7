#pragma once

// The design system's views, for the pages built from them.
#include "Settings/DSBlueprintGrid.h"
#include "Settings/DSBrandMark.h"
#include "Settings/DSCard.h"
#include "Settings/DSFormRow.h"
#include "Settings/DSHairline.h"
#include "Settings/DSLabel.h"
#include "Settings/DSPill.h"
#include "Settings/DSSectionHeader.h"
#include "Settings/DesignSystem.h"
#include "Settings/Symbols.h"
