/*
 * Gives each of Button, Layout, ScrollView and PageView a function-local static registration that
 * pairs its class name with its createForFactory function. The statics are built on the first call
 * only, so later calls construct nothing.
 */
#include "engine/ui/FactoryClasses.h"

#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ObjectFactory.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui
{

void registerFactoryClasses()
{
    // Each record registers a copy of itself when constructed.
    static const ObjectFactory::Registration button("Button", &Button::createForFactory);
    static const ObjectFactory::Registration layout("Layout", &Layout::createForFactory);
    static const ObjectFactory::Registration scrollView("ScrollView", &ScrollView::createForFactory);
    static const ObjectFactory::Registration pageView("PageView", &PageView::createForFactory);
    (void)button;
    (void)scrollView;
    (void)pageView;
    (void)layout;
}

} // namespace engine::ui
