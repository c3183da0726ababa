// The precompiled header of the tests that link QtWidgets.
#pragma once
#include "velqa_qt_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
