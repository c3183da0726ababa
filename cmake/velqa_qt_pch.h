// The precompiled header of the targets that link QtWidgets: most of the program's libraries.
#pragma once
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>

#include "velqa_pch_std.h"
