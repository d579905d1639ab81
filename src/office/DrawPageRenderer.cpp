/*
 * Drives LibreOffice's graphic export filter with a page as its source document and a
 * GraphicKeeper as its renderer, so the filter hands over the drawn graphic instead of encoding a
 * file. dibLayout then measures the graphic's DIB. 24-bit rows are lent to the caller in place,
 * with the DIB's shared ownership keeping the pointer valid, and any other depth is converted to
 * B, G, R, A by bgraFromDib.
 */
#include "office/DrawPageRenderer.h"

#include <com/sun/star/awt/XBitmap.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/XExporter.hpp>
#include <com/sun/star/document/XFilter.hpp>
#include <com/sun/star/graphic/XGraphicRenderer.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include "office/DibPixels.h"

namespace dw::office {
namespace {

// Keeps the graphic the exporter renders into it.
class GraphicKeeper : public cppu::WeakImplHelper1<css::graphic::XGraphicRenderer> {
  public:
    // Called by the filter with its picture; only the latest graphic is kept.
    void SAL_CALL render(const css::uno::Reference<css::graphic::XGraphic>& graphic) override {
        graphic_ = graphic;
    }
    const css::uno::Reference<css::graphic::XGraphic>& graphic() const { return graphic_; }

  private:
    css::uno::Reference<css::graphic::XGraphic> graphic_;
};

css::beans::PropertyValue property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue result;
    result.Name = rtl::OUString::createFromAscii(name);
    result.Value = value;
    return result;
}

}  // namespace

DrawPageRenderer::DrawPageRenderer(css::uno::Reference<css::uno::XComponentContext> context)
    : context_(std::move(context)) {}

RenderedSlide DrawPageRenderer::render(const css::uno::Reference<css::drawing::XDrawPage>& page,
                                       SlideExtent pixels) const {
    // Through the old published interfaces it offers, whatever this LibreOffice's version of
    // the service's own interface looks like.
    const css::uno::Reference<css::uno::XInterface> service =
        context_->getServiceManager()->createInstanceWithContext(
            "com.sun.star.drawing.GraphicExportFilter", context_);
    // Both interfaces must be present or UNO_QUERY_THROW raises, and that exception reaches the
    // caller.
    const css::uno::Reference<css::document::XExporter> exporter(service,
                                                                 css::uno::UNO_QUERY_THROW);
    const css::uno::Reference<css::document::XFilter> filter(service, css::uno::UNO_QUERY_THROW);
    exporter->setSourceDocument(
        css::uno::Reference<css::lang::XComponent>(page, css::uno::UNO_QUERY_THROW));
    // The reference counts the keeper, so it lives while the filter holds it and afterwards, when
    // it is read.
    const rtl::Reference<GraphicKeeper> keeper(new GraphicKeeper);
    const css::beans::PropertyValue size[] = {
        property("PixelWidth", css::uno::Any(static_cast<sal_Int32>(pixels.width))),
        property("PixelHeight", css::uno::Any(static_cast<sal_Int32>(pixels.height)))};
    // A pixel format makes the exporter draw a bitmap; the renderer takes it before any
    // encoder would run.
    const css::beans::PropertyValue descriptor[] = {
        property("MediaType", css::uno::Any(rtl::OUString("image/png"))),
        property("FilterData",
                 css::uno::Any(css::uno::Sequence<css::beans::PropertyValue>(size, 2))),
        property("GraphicRenderer",
                 css::uno::Any(css::uno::Reference<css::graphic::XGraphicRenderer>(keeper.get())))};
    // A filter that reports success yet never called render still counts as failure.
    if (!filter->filter(css::uno::Sequence<css::beans::PropertyValue>(descriptor, 3)) ||
        !keeper->graphic().is())
        throw BackendFailure("LibreOffice drew no picture of the slide.");
    const css::uno::Reference<css::awt::XBitmap> bitmap(keeper->graphic(), css::uno::UNO_QUERY);
    if (!bitmap.is())
        throw BackendFailure("LibreOffice's picture of the slide has no pixels.");
    // Held by shared pointer so that a 24-bit result can own the DIB it points into.
    auto dib = std::make_shared<const css::uno::Sequence<sal_Int8>>(bitmap->getDIB());
    const std::string_view bytes(reinterpret_cast<const char*>(dib->getConstArray()),
                                 static_cast<std::size_t>(dib->getLength()));
    const DibLayout layout = dibLayout(bytes);
    if (layout.width == 0) {
        throw BackendFailure("LibreOffice's picture of the slide could not be read.",
                             FailureKind::Other, layout.error);
    }
    RenderedSlide result;
    result.width = layout.width;
    result.height = layout.height;
    // Only 24-bit data matches the BgrRows layout, so every other depth takes the converting path.
    if (layout.bits == 24) {
        // B, G, R rows padded to 4 bytes are what the client takes: sent as they are, top
        // row first, without a copy.
        const auto last = static_cast<std::ptrdiff_t>(layout.height - 1);
        const auto stride = static_cast<std::ptrdiff_t>(layout.stride);
        result.format = ImageFormat::BgrRows;
        result.rowBytes = layout.stride;
        result.rowCount = static_cast<std::size_t>(layout.height);
        // Bottom-up rows start at the last stored row and step backwards: 3 rows of stride 12
        // start 24 bytes past rowsAt, with step -12.
        result.rowStep = layout.topDown ? stride : -stride;
        result.firstRow = bytes.data() + layout.rowsAt + (layout.topDown ? 0 : last * stride);
        // Moving the DIB into owner keeps firstRow valid after this function returns; bytes still
        // views the same storage.
        result.owner = std::move(dib);
        return result;
    }
    // Parses the headers dibLayout already checked a second time, then converts them to packed
    // pixels.
    DibPixels decoded = bgraFromDib(bytes);
    // Empty pixels mean the conversion refused the bitmap, with its reason in error.
    if (decoded.bgra.empty()) {
        throw BackendFailure("LibreOffice's picture of the slide could not be read.",
                             FailureKind::Other, decoded.error);
    }
    result.format = ImageFormat::Bgra;
    result.bytes = std::move(decoded.bgra);
    return result;
}

}  // namespace dw::office
