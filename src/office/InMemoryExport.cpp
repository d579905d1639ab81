/*
 * Renders presentations through UNO in this process. dwMakeInMemoryExport reaches the office's
 * component context, checks the renderer interface and builds an InMemoryExport around the
 * desktop's component loader. open loads a deck hidden and read-only, with a LoadInteraction that
 * notes password requests, and refuses passwords, failed loads and documents that are not
 * presentations. It then caches every draw page in pages_, which the slide methods index from
 * slide 1. pageSize, render and hiddenSlides run their UNO calls inside guarded with a message
 * naming the slide. Each open first closes the previous deck, and close empties the page cache
 * before closing the document.
 */
#include "office/InMemoryExport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/ucb/SimpleFileAccess.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>
#include <rtl/ustring.hxx>

#include "office/DrawPageRenderer.h"
#include "office/LoadInteraction.h"
#include "office/OfficeContext.h"
#include "office/RendererInterfaceCheck.h"
#include "office/UnoText.h"

namespace dw::office {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

css::beans::PropertyValue property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue result;
    result.Name = rtl::OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

// Closes a loaded document without saving; one that refuses to close is disposed of.
void closeDocument(const Reference<css::lang::XComponent>& document) {
    // A close that throws, such as a veto, falls back to dispose; if that throws too the document
    // is simply dropped.
    try {
        const Reference<css::util::XCloseable> closeable(document, UNO_QUERY);
        if (closeable.is()) {
            closeable->close(true);
        } else {
            document->dispose();
        }
    } catch (const css::uno::Exception&) {
        try {
            document->dispose();
        } catch (const css::uno::Exception&) {
            // Gone either way for us; LibreOffice keeps what it will not let go.
        }
    }
}

class InMemoryExport : public RenderPath {
  public:
    // The members are built in declaration order: context_ first, then loader_. The desktop is
    // created through the service manager, and UNO_QUERY_THROW raises a UNO exception when it
    // offers no XComponentLoader, which dwMakeInMemoryExport catches.
    explicit InMemoryExport(Reference<css::uno::XComponentContext> context)
        : context_(context), renderer_(context) {
        loader_.set(context_->getServiceManager()->createInstanceWithContext(
                        "com.sun.star.frame.Desktop", context_),
                    UNO_QUERY_THROW);
    }
    // A render path destroyed with a deck still open closes that deck, so no document outlives it.
    ~InMemoryExport() override { close(); }

    std::string name() const override { return "fast"; }

    // The password check comes before the empty-reference check: a load that asked for a password
    // is refused as Password whether or not a document came back, and any document it returned is
    // closed first.
    void open(const std::string& url, const std::string& baseUrl) override {
        close();
        const rtl::Reference<LoadInteraction> interaction(new LoadInteraction);
        std::string error;
        Reference<css::lang::XComponent> document = load(url, baseUrl, *interaction, error);
        if (interaction->passwordAsked()) {
            if (document.is())
                closeDocument(document);
            throw OpenRefusal(OpenRefusal::Reason::Password, {});
        }
        if (!document.is()) {
            // LibreOfficeKit's words for the same.
            throw OpenRefusal(
                OpenRefusal::Reason::Unreadable,
                error.empty() ? "loadComponentFromURL returned an empty reference" : error);
        }
        const Reference<css::lang::XServiceInfo> kind(document, UNO_QUERY);
        // Only presentation documents pass. A drawing or text document loaded from the same URL is
        // closed and refused as NotPresentation.
        if (!kind.is() ||
            !kind->supportsService("com.sun.star.presentation.PresentationDocument")) {
            closeDocument(document);
            throw OpenRefusal(OpenRefusal::Reason::NotPresentation, {});
        }
        // The document is stored before its pages are read, so the close in the catch below also
        // closes it when reading the pages fails.
        document_ = document;
        try {
            guarded("LibreOffice's loaded presentation could not be reached", [&] {
                const Reference<css::drawing::XDrawPagesSupplier> supplier(document_,
                                                                           UNO_QUERY_THROW);
                const Reference<css::drawing::XDrawPages> pages = supplier->getDrawPages();
                const sal_Int32 count = pages->getCount();
                for (sal_Int32 i = 0; i < count; ++i)
                    pages_.emplace_back(pages->getByIndex(i), UNO_QUERY_THROW);
            });
        } catch (const BackendFailure&) {
            close();  // the fallback opens it instead
            throw;
        }
    }

    void close() override {
        pages_.clear();
        if (document_.is()) {
            closeDocument(document_);
            document_.clear();
        }
    }

    // The cache size, so zero when no deck is open or the last open failed.
    std::int64_t slideCount() override { return static_cast<std::int64_t>(pages_.size()); }

    SlideExtent pageSize(std::int64_t slide) override {
        return guarded("The size of slide " + std::to_string(slide) + " could not be read", [&] {
            const Reference<css::beans::XPropertySet> properties(page(slide), UNO_QUERY_THROW);
            sal_Int32 width = 0;
            sal_Int32 height = 0;
            // When a property is missing or not an integer, >>= leaves the value unchanged, so
            // that side reads as 0.
            properties->getPropertyValue("Width") >>= width;
            properties->getPropertyValue("Height") >>= height;
            return SlideExtent{width, height};
        });
    }

    RenderedSlide render(std::int64_t slide, SlideExtent pixels) override {
        return guarded("LibreOffice could not export slide " + std::to_string(slide),
                       [&] { return renderer_.render(page(slide), pixels); });
    }

    // Slides are checked from 1 to the count the caller gives. A count above slideCount makes page
    // throw for the first slide past the end. A page without a boolean Visible property counts as
    // visible.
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
    // The deck loaded hidden (a frame and a view but no window, so the slides are laid out
    // as in LibreOfficeKit's view), read-only, macros never run, links never updated; none
    // when it could not be, with LibreOffice's words in error.
    Reference<css::lang::XComponent> load(const std::string& url, const std::string& baseUrl,
                                          LoadInteraction& interaction, std::string& error) {
        // Five load arguments. The literal 5 below must match this array's length.
        const css::beans::PropertyValue descriptor[] = {
            property("Hidden", css::uno::Any(true)), property("ReadOnly", css::uno::Any(true)),
            property("MacroExecutionMode",
                     css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
            property("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
            property("InteractionHandler",
                     css::uno::Any(Reference<css::task::XInteractionHandler>(&interaction)))};
        css::uno::Sequence<css::beans::PropertyValue> arguments(descriptor, 5);
        try {
            rtl::OUString loadUrl = ouString(url);
            if (!baseUrl.empty()) {
                // The bytes come from our copy, but the deck is loaded under the user's own
                // name: every importer resolves relative links against the loaded URL, so a
                // missing linked picture is named where the user would look for it, not in
                // our private folder. The jail keeps the helper from reading anything there.
                const Reference<css::ucb::XSimpleFileAccess3> files =
                    css::ucb::SimpleFileAccess::create(context_);
                // realloc keeps the first five arguments and adds two. The bytes then come from
                // the stream on url, while the document is known by baseUrl.
                arguments.realloc(7);
                arguments.getArray()[5] =
                    property("InputStream", css::uno::Any(files->openFileRead(loadUrl)));
                arguments.getArray()[6] =
                    property("DocumentBaseURL", css::uno::Any(ouString(baseUrl)));
                loadUrl = ouString(baseUrl);
            }
            // "_blank" with search flags 0 asks for a new frame. Combined with Hidden, that frame
            // has no window.
            return loader_->loadComponentFromURL(loadUrl, "_blank", 0, arguments);
        } catch (const css::uno::Exception& e) {
            // Only the message is kept; the caller learns of the failure from the empty reference
            // returned below.
            error = utf8(e.Message);
        }
        return {};
    }

    // Slides count from 1: slide 1 is pages_[0]. Slide 0 or slideCount + 1 throws BackendFailure
    // rather than indexing out of range.
    const Reference<css::drawing::XDrawPage>& page(std::int64_t slide) const {
        if (slide < 1 || slide > static_cast<std::int64_t>(pages_.size()))
            throw BackendFailure("Slide " + std::to_string(slide) + " could not be reached.");
        return pages_[static_cast<std::size_t>(slide - 1)];
    }

    Reference<css::uno::XComponentContext> context_;
    Reference<css::frame::XComponentLoader> loader_;
    DrawPageRenderer renderer_;
    Reference<css::lang::XComponent> document_;
    std::vector<Reference<css::drawing::XDrawPage>> pages_;
};

}  // namespace

}  // namespace dw::office

// C linkage and default visibility let the module's loader find this entry point by its plain
// name. The caller owns the returned object and must delete it.
extern "C" __attribute__((visibility("default"))) dw::office::RenderPath* dwMakeInMemoryExport(
    const char* programFolder, std::string* why) {
    using namespace dw::office;
    try {
        Reference<css::uno::XComponentContext> context =
            officeComponentContext(programFolder, *why);
        // Both calls are handed *why for their reason; either failure returns null without
        // building a render path.
        if (!context.is() || !rendererInterfaceAsBuilt(context, *why))
            return nullptr;
        return new InMemoryExport(std::move(context));
    } catch (const css::uno::Exception& e) {
        *why = "LibreOffice's components could not be reached (" + utf8(e.Message) + ")";
        return nullptr;
    }
}
