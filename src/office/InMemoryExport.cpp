#include "office/InMemoryExport.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include "office/DrawPageRenderer.h"
#include "office/OfficeContext.h"

namespace dw::office {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

std::string utf8(const rtl::OUString& text) {
    return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

// Runs a UNO action; every exception LibreOffice throws becomes the helper's failure.
template <typename Action>
auto guarded(const std::string& what, Action&& action) -> decltype(action()) {
    try {
        return action();
    } catch (const BackendFailure&) {
        throw;
    } catch (const css::uno::Exception& e) {
        const std::string message = utf8(e.Message);
        throw BackendFailure(what + (message.empty() ? std::string(".") : " (" + message + ")."));
    }
}

class InMemoryExport : public RenderPath {
  public:
    explicit InMemoryExport(Reference<css::uno::XComponentContext> context)
        : context_(context), renderer_(context) {}

    std::string name() const override { return "fast"; }

    void attach(_LibreOfficeKitDocument*, const std::string& url) override {
        pages_.clear();
        guarded("LibreOffice's loaded presentation could not be reached", [&] {
            const Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(context_);
            const Reference<css::container::XEnumeration> components =
                desktop->getComponents()->createEnumeration();
            // The document LibreOfficeKit loaded from url; when the office spells the URL
            // otherwise, the only presentation open (the helper holds one at a time).
            Reference<css::drawing::XDrawPagesSupplier> byUrl, only;
            int presentations = 0;
            while (components->hasMoreElements()) {
                const Reference<css::frame::XModel> model(components->nextElement(), UNO_QUERY);
                const Reference<css::drawing::XDrawPagesSupplier> supplier(model, UNO_QUERY);
                if (!supplier.is())
                    continue;
                ++presentations;
                only = supplier;
                if (utf8(model->getURL()) == url)
                    byUrl = supplier;
            }
            const Reference<css::drawing::XDrawPagesSupplier> supplier = byUrl.is() ? byUrl
                                                                         : presentations == 1
                                                                             ? only
                                                                             : nullptr;
            if (!supplier.is())
                throw BackendFailure("LibreOffice's loaded presentation was not found.");
            const Reference<css::drawing::XDrawPages> pages = supplier->getDrawPages();
            const sal_Int32 count = pages->getCount();
            for (sal_Int32 i = 0; i < count; ++i)
                pages_.emplace_back(pages->getByIndex(i), UNO_QUERY_THROW);
        });
    }

    void detach() override { pages_.clear(); }

    SlideExtent pageSize(std::int64_t slide) override {
        return guarded("The size of slide " + std::to_string(slide) + " could not be read", [&] {
            const Reference<css::beans::XPropertySet> properties(page(slide), UNO_QUERY_THROW);
            sal_Int32 width = 0;
            sal_Int32 height = 0;
            properties->getPropertyValue("Width") >>= width;
            properties->getPropertyValue("Height") >>= height;
            return SlideExtent{width, height};
        });
    }

    RenderedSlide render(std::int64_t slide, SlideExtent pixels) override {
        return guarded("LibreOffice could not export slide " + std::to_string(slide),
                       [&] { return renderer_.render(page(slide), pixels); });
    }

    std::vector<std::int64_t> hiddenSlides(std::int64_t count) override {
        return guarded("LibreOffice could not tell which slides are hidden", [&] {
            std::vector<std::int64_t> hidden;
            for (std::int64_t n = 1; n <= count; ++n) {
                const Reference<css::beans::XPropertySet> properties(page(n), UNO_QUERY_THROW);
                bool visible = true;
                properties->getPropertyValue("Visible") >>= visible;
                if (!visible)
                    hidden.push_back(n);
            }
            return hidden;
        });
    }

  private:
    const Reference<css::drawing::XDrawPage>& page(std::int64_t slide) const {
        if (slide < 1 || slide > static_cast<std::int64_t>(pages_.size()))
            throw BackendFailure("Slide " + std::to_string(slide) + " could not be reached.");
        return pages_[static_cast<std::size_t>(slide - 1)];
    }

    Reference<css::uno::XComponentContext> context_;
    DrawPageRenderer renderer_;
    std::vector<Reference<css::drawing::XDrawPage>> pages_;
};

}  // namespace

}  // namespace dw::office

extern "C" __attribute__((visibility("default"))) dw::office::RenderPath* dwMakeInMemoryExport(
    const char* programFolder, std::string* why) {
    using namespace dw::office;
    try {
        Reference<css::uno::XComponentContext> context =
            officeComponentContext(programFolder, *why);
        if (!context.is())
            return nullptr;
        return new InMemoryExport(std::move(context));
    } catch (const css::uno::Exception& e) {
        *why = "LibreOffice's components could not be reached (" + utf8(e.Message) + ")";
        return nullptr;
    }
}
