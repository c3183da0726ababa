// The precompiled header of the tests that do not link QtWidgets.
#pragma once
#include "velqa_pch_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
