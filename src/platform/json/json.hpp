#pragma once
// The JSON layer: the value tree, parsing, strict record reading and the writer.

#include "platform/json/json_issue.hpp"
#include "platform/json/parse.hpp"
#include "platform/json/reader.hpp"
#include "platform/json/value.hpp"
#include "platform/json/writer.hpp"
