#pragma once
// The result and projection views' start-up: their windows go into the model document's table.

void RegisterResultViews();
