// Double-quoted rendering of a text for error messages: QuoteString, which is public so that the
// libraries above quote the same way.
#pragma once

#include "svgfill/xmltree/names.h"
