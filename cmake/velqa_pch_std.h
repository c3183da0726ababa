// The standard headers that nearly every unit includes; part of every shared precompiled header.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
