// The precompiled header of the targets that link QtCore but not QtGui.
#pragma once
#include <QtCore/QtCore>

#include "velqa_pch_std.h"
