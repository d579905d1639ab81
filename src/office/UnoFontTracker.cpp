/*
 * Wraps LibreOffice's font-mapping record, reached through its toolkit, as a FontTracker. start
 * and finish bracket a rendering and turn each recorded item into a requested family with the
 * families that drew it, while probe lays a short text out in each family asked about to learn
 * what draws it. Every UNO call runs under guarded, so LibreOffice's exceptions come out as a
 * BackendFailure carrying kCannotTell. dwMakeFontTracker is the exported entry that builds the
 * tracker from the office's component context.
 */
#include "office/UnoFontTracker.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/awt/XDevice.hpp>
#include <com/sun/star/awt/XFont.hpp>
#include <com/sun/star/awt/XFontMappingUse.hpp>
#include <com/sun/star/awt/XFontMappingUseItem.hpp>
#include <com/sun/star/awt/XToolkit.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include "office/OfficeBackend.h"
#include "office/OfficeContext.h"
#include "office/UnoText.h"

namespace dw::office {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

// What a probe lays out: Latin letters, and a CJK character that shows which family draws
// those when the one asked for has none.
constexpr sal_Unicode kProbeText[] = {u'A', u'a', u' ', 0x6C38, 0};

constexpr const char* kCannotTell = "LibreOffice could not tell which fonts drew the text";

class UnoFontTracker : public FontTracker {
  public:
    UnoFontTracker(Reference<css::awt::XFontMappingUse> record, Reference<css::awt::XToolkit> kit)
        : record_(std::move(record)), toolkit_(std::move(kit)) {}

    void start() override {
        guarded(kCannotTell, [&] { record_->startTrackingFontMappingUse(); });
    }

    // Each item keeps its requested name as recorded, and its used names in the record's order.
    std::vector<FontMapping> finish() override {
        return guarded(kCannotTell, [&] {
            std::vector<FontMapping> mappings;
            const auto items = record_->finishTrackingFontMappingUse();
            for (const css::awt::XFontMappingUseItem& item : items) {
                FontMapping mapping{utf8(item.originalFont), {}};
                for (const rtl::OUString& used : item.usedFonts)
                    mapping.used.push_back(utf8(used));
                mappings.push_back(std::move(mapping));
            }
            return mappings;
        });
    }

    std::vector<FontMapping> probe(const std::vector<std::string>& families) override {
        return guarded(kCannotTell, [&] {
            // A fresh device is made for each probe call; getting none is a BackendFailure of its
            // own, which guarded passes on unchanged.
            const Reference<css::awt::XDevice> device =
                toolkit_->createScreenCompatibleDevice(16, 16);
            if (!device.is())
                throw BackendFailure("LibreOffice gave no device to lay text out on.");
            std::vector<FontMapping> found;
            for (const std::string& family : families) {
                css::awt::FontDescriptor descriptor;
                descriptor.Name = ouString(family);
                descriptor.Height = 12;
                const Reference<css::awt::XFont> font = device->getFont(descriptor);
                // Tracking is started for every family, even when getFont gave no font, so the
                // finish below always closes it.
                record_->startTrackingFontMappingUse();
                if (font.is())
                    font->getStringWidth(rtl::OUString(kProbeText));
                // finish is itself guarded, and its BackendFailure passes through this outer guard
                // unchanged.
                const std::vector<FontMapping> laidOut = finish();
                // The text's own mapping; the device may lay out other text meanwhile.
                for (const FontMapping& mapping : laidOut) {
                    // Only the first matching mapping is kept, and a family with no match is left
                    // out, so the result can be shorter than families and need not line up with it
                    // by position.
                    if (familyOfTrackedName(mapping.requested) == family) {
                        found.push_back(mapping);
                        break;
                    }
                }
            }
            return found;
        });
    }

  private:
    Reference<css::awt::XFontMappingUse> record_;
    Reference<css::awt::XToolkit> toolkit_;
};

}  // namespace
}  // namespace dw::office

extern "C" __attribute__((visibility("default"))) dw::office::FontTracker* dwMakeFontTracker(
    const char* programFolder, std::string* why) {
    using namespace dw::office;
    try {
        const Reference<css::uno::XComponentContext> context =
            officeComponentContext(programFolder, *why);
        if (!context.is())
            return nullptr;
        const Reference<css::uno::XInterface> toolkit =
            context->getServiceManager()->createInstanceWithContext("com.sun.star.awt.Toolkit",
                                                                    context);
        // LibreOffice 7.3 and later; an older one has no record to read.
        Reference<css::awt::XFontMappingUse> record(toolkit, UNO_QUERY);
        Reference<css::awt::XToolkit> kit(toolkit, UNO_QUERY);
        // Both interfaces must come from the same toolkit object; if either is missing, no tracker
        // is made.
        if (!record.is() || !kit.is()) {
            *why = "this LibreOffice does not record which fonts draw text";
            return nullptr;
        }
        // The caller owns this tracker; only UNO exceptions are caught here.
        return new UnoFontTracker(std::move(record), std::move(kit));
    } catch (const css::uno::Exception& e) {
        *why = "LibreOffice's toolkit could not be reached (" + utf8(e.Message) + ")";
        return nullptr;
    }
}
