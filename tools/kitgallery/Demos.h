#pragma once
// Each component of the kit shows itself in the gallery through one registered page.
//   static kitgallery::Demo demo("Ribbon", [] { return new QWidget; });

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace kitgallery {

struct DemoPage {
    QString title;
    std::function<QWidget*()> make;
};

inline std::vector<DemoPage>& demos()
{
    static std::vector<DemoPage> pages;
    return pages;
}

struct Demo {
    Demo(const QString& title, std::function<QWidget*()> make) { demos().push_back({title, std::move(make)}); }
};

} // namespace kitgallery
