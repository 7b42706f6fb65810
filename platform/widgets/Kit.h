#pragma once
// Services the whole kit shares.

class QString;
class QWidget;

namespace kit {

// Makes the kit's built-in resources (icons, style sheets) available; safe to call often.
void initResources();

} // namespace kit
