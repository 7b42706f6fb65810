/*
 * Keeps a page setup on the QTextDocument itself as one dynamic property; a document that was
 * never given one reads as the default setup.
 */
#include "PageSetup.h"

#include <QTextDocument>
#include <QVariant>

namespace rtf {

namespace {
constexpr const char* kProperty = "quoralRtfPageSetup";
}

PageSetup pageSetup(const QTextDocument& doc)
{
    const QVariant v = doc.property(kProperty);
    return v.canConvert<PageSetup>() ? v.value<PageSetup>() : PageSetup();
}

void setPageSetup(QTextDocument& doc, const PageSetup& setup)
{
    doc.setProperty(kProperty, QVariant::fromValue(setup));
}

} // namespace rtf
