#pragma once

// The design system's controls.
#include "Settings/DSAnimation.h"
#include "Settings/DSSearchField.h"
#include "Settings/DSSegmented.h"
#include "Settings/DSSlider.h"
#include "Settings/DSToggle.h"
