/*
 * Joins the frames of a scrolling capture into one long picture and keeps a scaled preview in step
 * with it. Public calls post tasks to one worker, and most answers come back as signals posted to
 * the stitcher's own thread; commit and export wait for their result instead. A frame is turned so
 * that scrolling runs down its rows, then split into a band, which the engine places, and margins,
 * which are kept in two images beside the band. The first frame is only stored; the second opens
 * the engine session, and once it joins the direction is fixed.
 */
#include "longshot/incremental_stitcher.h"

#include "capture/serial_executor.h"
#include "longstitch.h"
#include "ui/ui_scale_manager.h"

#include <QMetaObject>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace velqa {

// Named, not anonymous: the stitcher's state, a type the header declares, holds the session.
namespace incremental_stitcher_parts {

struct SessionFree {
    void operator()(VqStitchSession* session) const { longstitch_free(session); }
};

} // namespace incremental_stitcher_parts

namespace {

// Callers zero the buffer before the engine sees it, so a failure that writes no message reads as
// an empty text.
constexpr std::size_t kErrorBufferBytes = 512;
constexpr float kMinRunFraction = 0.01f;

using SessionHandle = std::unique_ptr<VqStitchSession, incremental_stitcher_parts::SessionFree>;

// A step that failed with the engine's verdict: a text, or none when the frame did not join.
struct StepFailed {
    std::optional<QString> text;
};

// Preview edges all go through this one rounding, so two places that scale the same row count land
// on the same preview row.
int rounded(double value)
{
    return static_cast<int>(round_half_even(value));
}

// Any other text, an empty one included, counts as vertical.
bool is_horizontal(const QString& direction)
{
    return direction == QLatin1String("horizontal");
}

int rows_of(const QImage& image)
{
    return image.isNull() ? 0 : image.height();
}

// Copied line by line, so the result has exactly width * 4 bytes per row whatever line length the
// image uses.
QByteArray packed_rows(const QImage& image)
{
    const qsizetype stride = qsizetype(image.width()) * 4;
    QByteArray rows(stride * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + y * stride, image.constScanLine(y), static_cast<std::size_t>(stride));
    return rows;
}

// A negative count must become 0, because QByteArray::mid reads a negative length as "to the end".
// A count past the end is cut short by mid, so the result can hold fewer rows than asked for.
QByteArray row_slice(const QByteArray& rows, int width, int first, int count)
{
    const qsizetype stride = qsizetype(width) * 4;
    return rows.mid(first * stride, std::max(count, 0) * stride);
}

// A width not yet known gives 0 rows instead of a division by zero.
int row_count(const QByteArray& rows, int width)
{
    return width <= 0 ? 0 : static_cast<int>(rows.size() / (qsizetype(width) * 4));
}

// A deep copy of packed rows as a 32-bit RGB image (null when empty).
QImage image_of(const QByteArray& rows, int width)
{
    const int height = row_count(rows, width);
    if (height == 0)
        return {};
    // The QImage only borrows the bytes of rows; without the copy it would point at freed memory
    // once the caller's array goes.
    return QImage(reinterpret_cast<const uchar*>(rows.constData()), width, height, width * 4, QImage::Format_RGB32)
        .copy();
}

// A frame with scrolling along its rows. Width and height are those after turning: a horizontal
// 800x600 capture becomes 600 wide and 800 high.
struct Normalized {
    QByteArray rows;
    int width = 0;
    int height = 0;
};

Normalized normalize(const StitchFrame& frame, const QString& direction)
{
    // The product is taken in qsizetype, so large frames do not overflow int. A 100x50 frame must
    // bring exactly 20000 bytes, as the rows are later read by pointer without further checks.
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != qsizetype(frame.width) * frame.height * 4)
        throw std::invalid_argument("invalid capture pixels");
    if (!is_horizontal(direction))
        return {frame.pixels, frame.width, frame.height};
    const QImage wrapped(reinterpret_cast<const uchar*>(frame.pixels.constData()), frame.width, frame.height,
                         frame.width * 4, QImage::Format_ARGB32);
    // A clockwise quarter turn puts the left edge on top, so the rest of the code handles a
    // horizontal capture as a vertical one. The fast mode moves pixels without blending them,
    // which the byte comparisons of later frames rely on.
    const QImage turned = wrapped.transformed(QTransform().rotate(90), Qt::FastTransformation);
    return {packed_rows(turned), turned.width(), turned.height()};
}

// Undoes the turn of normalize for pictures that leave the state; rows kept inside it stay turned.
QImage turned_back(QImage image, const QString& direction)
{
    if (!is_horizontal(direction) || image.isNull())
        return image;
    return image.transformed(QTransform().rotate(-90), Qt::FastTransformation);
}

// Repeats the frame's id and revision, so the receiver can tell which frame the answer belongs to.
// An absent error means the frame did not join, which differs from an error with a text.
FrameResult failed(const StitchFrame& frame, std::optional<QString> error)
{
    FrameResult result;
    result.id = frame.id;
    result.revision = frame.revision;
    result.error = std::move(error);
    return result;
}

QString exception_text_of(const std::exception& e)
{
    // The fallback keeps an exception from being reported with an empty text.
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("Exception") : text;
}

struct EngineStep {
    VqStitchResult placement{};
};

} // namespace

// Larger margins worked out by prepare and waiting for commit. It holds complete replacements for
// the margin images and the last frame's rows, so commit only assigns. The generation is the
// state's at the time of preparing; a frame, crop, commit or restart in between makes the
// extension stale.
struct PendingExtension {
    quint64 token = 0;
    quint64 generation = 0;
    QByteArray rows;
    int top_margin = 0;
    int bottom_margin = 0;
    QImage top_image;
    QImage bottom_image;
};

// What the worker knows of the capture. It has no lock: after construction it is touched only by
// worker tasks, and by shutdown once the worker has stopped. Positions, margins and band heights
// count captured rows, while preview_rows counts scaled ones; scale converts between them.
struct StitcherState {
    int preview_width = 0;
    int side_margin = 0;
    int ignore_top_pixels = 0;
    // Null until a second frame has joined. Until then the band is that of the first frame alone.
    SessionHandle session;
    // Kept whole, margins included: second_band cuts it again in the direction of the second
    // frame, and export_whole reads it while there is no session.
    std::optional<StitchFrame> first;
    QString direction = QStringLiteral("vertical");
    // Preview rows per captured row: a 200 wide preview of an 800 wide band gives 0.25.
    double scale = 1.0;
    // Height of a frame without its margins. Once a session exists, a frame with another band
    // height is refused.
    int band_rows = 0;
    // The band row at which the latest frame's band starts. It moves when rows are inserted or
    // removed above.
    int position = 0;
    int width = 0;
    int top_margin = 0;
    int bottom_margin = 0;
    // The scaled band only; preview_image adds the margins when it draws.
    QByteArray preview_rows;
    // The latest frame in full, turned and with its margins. crop rebuilds a margin image from it
    // and prepare compares against it.
    QByteArray last_rows;
    // Captured rows above the band, in full size; null when there are none. Its last row touches
    // the band's first.
    QImage top_image;
    QImage bottom_image;
    int last_id = 0;
    quint64 revision = 0;
    // Goes up with each change to the stitched picture or its margins, unlike revision, which is a
    // number the caller supplies and gets back.
    quint64 generation = 0;
    std::optional<PendingExtension> pending;

    // Grows with the engine's session; before that it is the height of the first band.
    int band_height() const { return session ? static_cast<int>(longstitch_height(session.get())) : band_rows; }
    int preview_rows_count() const { return row_count(preview_rows, preview_width); }

    // Dropping first is what makes the next submit start over. Position, scale, width, direction
    // and margins keep their old values here, since that first frame sets them again.
    void clear()
    {
        if (session)
            longstitch_reset(session.get());
        session.reset();
        first.reset();
        preview_rows.clear();
        last_rows.clear();
        top_image = {};
        bottom_image = {};
        pending.reset();
    }

    // The band scaled to the preview width, as packed rows.
    QByteArray preview_band(const QByteArray& band, int band_width) const
    {
        const int rows = row_count(band, band_width);
        const QImage wrapped(reinterpret_cast<const uchar*>(band.constData()), band_width, rows, band_width * 4,
                             QImage::Format_RGB32);
        // Keeps the proportions: a band of 800x600 at preview width 200 gives 150 rows. At least
        // one row stays, since scaling a very flat band to height 0 would give no image.
        const int height = std::max(1, rounded(double(preview_width) * rows / band_width));
        QImage scaled = wrapped.scaled(preview_width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.format() != QImage::Format_RGB32)
            scaled = scaled.convertToFormat(QImage::Format_RGB32);
        return packed_rows(scaled);
    }

    // Hands one band to the engine and returns where it was placed. It reads the session and
    // direction members, so both must be set before the call. An absent hint is filled with the
    // direction of the engine's last step.
    EngineStep give_band(const QByteArray& band, std::optional<QString>& hint)
    {
        if (!hint) {
            const int32_t last = longstitch_direction(session.get());
            if (last == LONGSTITCH_DOWN)
                hint = QStringLiteral("down");
            else if (last == LONGSTITCH_UP)
                hint = QStringLiteral("up");
        }
        // A hint other than the two words, or none at all, is passed as -1; in a vertical capture
        // it then takes the same top skip as a downward step.
        const int32_t code = hint == QLatin1String("down") ? LONGSTITCH_DOWN
                             : hint == QLatin1String("up") ? LONGSTITCH_UP
                                                           : -1;
        const float top_skip = is_horizontal(direction) ? 0.0f : (code == LONGSTITCH_UP ? 0.05f : 0.15f);
        EngineStep step;
        char error[kErrorBufferBytes] = {};
        const int32_t rc = longstitch_submit_frame(session.get(), reinterpret_cast<const uint8_t*>(band.constData()),
                                                   static_cast<std::size_t>(band.size()), code, top_skip, 0.0f, 0,
                                                   &step.placement, error, sizeof error);
        // Below zero is an engine error with its text. Zero means the band did not join, thrown
        // without a text. Only a positive code leaves a placement to use.
        if (rc < 0)
            throw StepFailed{QString::fromUtf8(error)};
        if (rc == 0)
            throw StepFailed{};
        return step;
    }

    // Brings the scaled band to the height the engine reports without rescaling the whole stitch.
    // The number of new rows is always the target height less the old rows kept, so rounding does
    // not add up over many frames.
    void update_preview(const QByteArray& band, const VqStitchResult& p)
    {
        const QByteArray fresh = preview_band(band, width);
        const int fresh_rows = row_count(fresh, preview_width);
        const int rows = preview_rows_count();
        const int total = rounded(double(p.height) * scale);
        if (p.removed_top != 0 || p.inserted_top != 0) {
            // Growth at the top. With scale 0.25, 150 old preview rows and 200 rows inserted to
            // reach height 800, total is 200, k is 0 and take is 50: the first 50 fresh rows go
            // before the 150 old ones.
            const int k = std::min(rows, rounded(double(p.removed_top) * scale));
            const int take = std::min(fresh_rows, std::max(0, total - (rows - k)));
            preview_rows =
                row_slice(fresh, preview_width, 0, take) + row_slice(preview_rows, preview_width, k, rows - k);
            return;
        }
        // Growth at the bottom. Old rows from append_at on are replaced: with append_at 560,
        // height 800 and scale 0.25, 140 old rows stay and the last 60 fresh rows follow. The
        // fresh rows come from the frame's end, as that is the stitch's new end.
        const int k = std::min(rows, rounded(double(p.append_at) * scale));
        preview_rows = row_slice(preview_rows, preview_width, 0, k);
        if (total - k > 0) {
            const int take = std::min(fresh_rows, total - k);
            preview_rows += row_slice(fresh, preview_width, fresh_rows - take, take);
        }
    }

    // Rows of a frame outside the stitched band go into the top and bottom images.
    void update_margins(const Normalized& frame, const StitchFrame& source, int h0, int shift)
    {
        const int h1 = band_height();
        const int p = position;
        const int top_rows = rows_of(top_image);
        // Rows inserted at the band's top were the margin rows nearest to it, so the top image
        // loses its last rows: 50 rows with a shift of 20 leave the first 30.
        const int kept_top = std::max(0, top_rows - shift);
        if (kept_top != top_rows)
            top_image = kept_top == 0 ? QImage() : top_image.copy(0, 0, width, kept_top);
        const int bottom_rows = rows_of(bottom_image);
        // The band grew by h1 - h0 - shift at its lower end, and the bottom image gives up that
        // many of its first rows. With 40 rows, h0 600, h1 620 and shift 0, the last 20 stay.
        const int kept_bottom = std::max(0, bottom_rows + shift + h0 - h1);
        if (kept_bottom != bottom_rows)
            bottom_image =
                kept_bottom == 0 ? QImage() : bottom_image.copy(0, bottom_rows - kept_bottom, width, kept_bottom);

        // How far this frame reaches above the band: a top margin of 30 at position 10 gives 20
        // rows. If the image is shorter, these rows replace it whole; otherwise only its rows next
        // to the band are renewed. The trimming above must come first, as this compares with the
        // trimmed height.
        const int above = std::max(0, source.top_margin - p);
        if (above > 0) {
            const QByteArray rows = row_slice(frame.rows, width, 0, above);
            if (rows_of(top_image) < above)
                top_image = image_of(rows, width);
            else
                overwrite_if_changed(top_image, rows_of(top_image) - above, rows);
        }
        // The same below the band: position 200, band 600 and margin 50 end at row 850, so a band
        // of 820 rows leaves 30. Those are the frame's last rows.
        const int below = std::max(0, p + band_rows + source.bottom_margin - h1);
        if (below > 0) {
            const QByteArray rows = row_slice(frame.rows, width, frame.height - below, below);
            if (rows_of(bottom_image) >= below)
                overwrite_if_changed(bottom_image, 0, rows);
            else
                bottom_image = image_of(rows, width);
        }
        last_rows = frame.rows;
        top_margin = source.top_margin;
        bottom_margin = source.bottom_margin;
        last_id = source.id;
        revision = source.revision;
        // Makes an extension prepared before this frame stale, as its images were built for the
        // old margins.
        ++generation;
    }

    // The image must be width pixels wide and have the rows from first_row on. Comparing first
    // spares a copy: scanLine detaches an image whose data is shared, while constScanLine does
    // not.
    void overwrite_if_changed(QImage& image, int first_row, const QByteArray& rows) const
    {
        const qsizetype stride = qsizetype(width) * 4;
        const int count = row_count(rows, width);
        bool same = true;
        for (int y = 0; y < count && same; ++y)
            same = std::memcmp(image.constScanLine(first_row + y), rows.constData() + y * stride,
                               static_cast<std::size_t>(stride)) == 0;
        if (same)
            return;
        for (int y = 0; y < count; ++y)
            std::memcpy(image.scanLine(first_row + y), rows.constData() + y * stride, static_cast<std::size_t>(stride));
    }

    // Draws the margins around the scaled band. The margins are scaled here on each call, since
    // they are stored in full size.
    QImage preview_image() const
    {
        const QImage band = image_of(preview_rows, preview_width);
        if (top_image.isNull() && bottom_image.isNull())
            return turned_back(band, direction);
        const int t = rows_of(top_image);
        const int h = band_height();
        const int b = rows_of(bottom_image);
        // Edges are rounded from running sums, so neighbouring parts meet without a gap or
        // overlap. With scale 0.25 and three parts of 35 rows the edges are 9, 18 and 26; rounding
        // each part alone would give 27 in all.
        const int g = rounded(t * scale);
        const int m = rounded((t + h) * scale);
        const int v = rounded((t + h + b) * scale);
        QImage out(preview_width, std::max(v, 1), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (g > 0)
            painter.drawImage(QRect(0, 0, preview_width, g), top_image);
        if (!band.isNull())
            painter.drawImage(QRect(0, g, preview_width, m - g), band);
        if (m < v)
            painter.drawImage(QRect(0, m, preview_width, v - m), bottom_image);
        painter.end();
        return turned_back(out, direction);
    }

    // Fills in what follows from the state, so it must run after position, margins and images are
    // up to date. The caller sets ok, id, shift, width and height itself.
    FrameResult finish(FrameResult result) const
    {
        const int t = rows_of(top_image);
        const int b = rows_of(bottom_image);
        const int h = band_height();
        const int p = position;
        result.preview = preview_image();
        result.position = p;
        const int total = rounded((t + b + h) * scale);
        // The latest frame's place in the preview, margins included. With scale 0.25, position
        // 200, both images and margins 20 rows and a band of 600, it spans 50 to 210. Clamping
        // keeps the span inside the preview and its end no earlier than its start.
        const int y0 = std::clamp(rounded((p + t - top_margin) * scale), 0, total);
        const int y1 = std::clamp(rounded((p + band_rows + bottom_margin + t) * scale), y0, total);
        result.frame_span = std::make_pair(y0, y1);
        // Rows of a horizontal capture run along its width, so the two numbers change places.
        result.output_size =
            is_horizontal(direction) ? std::make_pair(t + h + b, width) : std::make_pair(width, t + h + b);
        result.direction = direction;
        // True when the frame, with its margin, starts at the picture's first row: position 0 with
        // 20 rows above and a top margin of 20. at_bottom is the same test at the other end.
        result.at_top = p + t == top_margin;
        result.at_bottom = p + band_rows + bottom_margin == h + b;
        result.revision = revision;
        return result;
    }

    FrameResult submit(StitchFrame frame)
    {
        // Once a session exists its direction holds and the frame's own is ignored; before that
        // each frame may bring another.
        const QString used = session ? direction : frame.direction;
        const Normalized normal = normalize(frame, used);
        const int band = normal.height - frame.top_margin - frame.bottom_margin;
        if (frame.top_margin < 0 || frame.bottom_margin < 0 || band < 1)
            throw std::invalid_argument("invalid capture margins");
        const QByteArray band_bytes = row_slice(normal.rows, normal.width, frame.top_margin, band);
        // Read before the engine runs, because update_margins needs the old height to tell how
        // much the band grew at its lower end.
        const int h0 = !first ? 0 : band_height();

        FrameResult result;
        int shift = 0;
        // One frame gives the engine nothing to match, so it becomes the band as it is. If the
        // second frame fails, this one stays and the next frame is tried against it.
        if (!first) {
            first = frame;
            direction = used;
            width = normal.width;
            band_rows = band;
            position = 0;
            scale = double(preview_width) / width;
            preview_rows = preview_band(band_bytes, width);
            result.started = true;
            result.width = frame.width;
            result.height = frame.height;
        } else {
            const VqStitchResult placed =
                session ? later_band(normal, band, band_bytes, frame) : second_band(normal, band, band_bytes, frame);
            // Net rows gained above the old band: positive when the stitch grew upwards, negative
            // when rows were taken off its top.
            shift = static_cast<int>(placed.inserted_top) - static_cast<int>(placed.removed_top);
            position = static_cast<int>(placed.frame_top);
            result.width = static_cast<int>(longstitch_width(session.get()));
            result.height = static_cast<int>(longstitch_height(session.get()));
        }
        result.ok = true;
        result.id = frame.id;
        result.shift = shift;
        update_margins(normal, frame, h0, shift);
        return finish(result);
    }

    // Opens the session with the stored first band and then joins the second. If either step
    // fails, the state is as before, still without a session.
    VqStitchResult second_band(const Normalized& normal, int band, const QByteArray& band_bytes, StitchFrame& frame)
    {
        // The first frame is turned by the second one's direction, which may differ from its own.
        const Normalized first_normal = normalize(*first, frame.direction);
        const int first_band = first_normal.height - first->top_margin - first->bottom_margin;
        if (normal.width != first_normal.width || band != first_band)
            throw StepFailed{QStringLiteral("frame size %1x%2 differs from %3x%4")
                                 .arg(normal.width)
                                 .arg(band)
                                 .arg(first_normal.width)
                                 .arg(first_band)};
        char error[kErrorBufferBytes] = {};
        const int side = std::max(side_margin, 0);
        SessionHandle created(longstitch_create(
            static_cast<uint32_t>(normal.width), static_cast<uint32_t>(band), static_cast<uint32_t>(side),
            static_cast<uint32_t>(std::max(ignore_top_pixels, 0)), kMinRunFraction, error, sizeof error));
        if (!created)
            throw StepFailed{QString::fromUtf8(error)};
        const QByteArray first_bytes = row_slice(first_normal.rows, first_normal.width, first->top_margin, first_band);
        if (longstitch_submit_frame(created.get(), reinterpret_cast<const uint8_t*>(first_bytes.constData()),
                                    static_cast<std::size_t>(first_bytes.size()), -1, 0.0f, 0.0f, 0, nullptr, error,
                                    sizeof error) < 0)
            throw StepFailed{QString::fromUtf8(error)};

        // The engine is tried with the stitch's new direction before anything of the stitch changes.
        const QString old_direction = direction;
        // give_band works on the members, so the new direction and session go in for the trial.
        // There was no session before, so undoing it means dropping this one and restoring the
        // direction.
        direction = frame.direction;
        std::swap(session, created);
        try {
            const EngineStep step = give_band(band_bytes, frame.hint);
            width = normal.width;
            band_rows = band;
            scale = double(preview_width) / width;
            // The preview starts again from the first band, since another direction can change
            // both width and scale. The second band's rows are then added as for any later frame.
            preview_rows = preview_band(first_bytes, width);
            update_preview(band_bytes, step.placement);
            return step.placement;
        } catch (...) {
            longstitch_reset(session.get());
            session.reset();
            direction = old_direction;
            throw;
        }
    }

    // The size check comes before the engine call, so a frame of another size leaves the session
    // and preview as they were.
    VqStitchResult later_band(const Normalized& normal, int band, const QByteArray& band_bytes, StitchFrame& frame)
    {
        if (normal.width != width || band != band_rows)
            throw StepFailed{QStringLiteral("fixed capture size changed")};
        const EngineStep step = give_band(band_bytes, frame.hint);
        update_preview(band_bytes, step.placement);
        return step.placement;
    }

    // Accepts a frame of the unmoved page that shows more on exactly one side, and builds the
    // larger margin without changing the stitch. An earlier extension is dropped first, so after a
    // refusal there is nothing to commit.
    bool prepare(const StitchFrame& frame, quint64 token)
    {
        pending.reset();
        if (!first || frame.direction != direction || frame.top_margin < 0 || frame.bottom_margin < 0)
            return false;
        const Normalized normal = normalize(frame, direction);
        if (normal.width != width || normal.height != frame.top_margin + band_rows + frame.bottom_margin ||
            last_rows.isEmpty())
            return false;
        const int t = rows_of(top_image);
        const int b = rows_of(bottom_image);
        const int h = band_height();
        // The latest frame must already touch the picture's edge on the growing side; otherwise
        // the new rows would not lie directly outside it. The other margin must stay as it was.
        const bool upward =
            frame.top_margin > top_margin && frame.bottom_margin == bottom_margin && t + position == top_margin;
        const bool downward = frame.top_margin == top_margin && frame.bottom_margin > bottom_margin &&
                              h + b == bottom_margin + position + band_rows;
        if (upward == downward)
            return false;
        // Rows added above. The last frame must reappear byte for byte d rows down, or from row 0
        // when the frame grew downwards.
        const int d = upward ? frame.top_margin - top_margin : 0;
        const qsizetype stride = qsizetype(width) * 4;
        if (normal.rows.mid(d * stride, last_rows.size()) != last_rows)
            return false; // the page moved
        PendingExtension extension;
        extension.token = token;
        extension.generation = generation;
        extension.rows = normal.rows;
        extension.top_margin = frame.top_margin;
        extension.bottom_margin = frame.bottom_margin;
        // With t 20 and a top margin going from 20 to 70, d is 50 and the new image takes the
        // frame's first 70 rows: 50 new ones and the 20 already known.
        extension.top_image = upward ? image_of(row_slice(normal.rows, width, 0, d + t), width) : top_image.copy();
        const int grown = b + frame.bottom_margin - bottom_margin;
        extension.bottom_image = downward ? image_of(row_slice(normal.rows, width, normal.height - grown, grown), width)
                                          : bottom_image.copy();
        if ((upward && extension.top_image.isNull()) || (downward && extension.bottom_image.isNull()))
            return false;
        pending = std::move(extension);
        return true;
    }

    // Only the extension with this token, prepared for the present generation, is taken over;
    // otherwise the default result is returned and nothing changes. The band and the engine are
    // not involved.
    FrameResult commit(quint64 token, quint64 new_revision)
    {
        if (!pending || pending->token != token || pending->generation != generation)
            return {};
        top_image = pending->top_image;
        bottom_image = pending->bottom_image;
        last_rows = pending->rows;
        top_margin = pending->top_margin;
        bottom_margin = pending->bottom_margin;
        pending.reset();
        revision = new_revision;
        ++generation;
        FrameResult result;
        result.ok = true;
        result.id = last_id;
        result.width = width;
        result.height = band_height();
        return finish(result);
    }

    // Cuts the band at the given edge; any edge but "top" means the bottom. Without a session
    // there is nothing to cut and no result.
    std::optional<FrameResult> crop(const QString& edge)
    {
        if (!session)
            return std::nullopt;
        try {
            const int rows = preview_rows_count();
            int shift = 0;
            if (edge == QLatin1String("top")) {
                shift = -static_cast<int>(longstitch_crop_top(session.get()));
                // The band now starts with the latest frame, so the margin above it is that
                // frame's own and is cut again from last_rows.
                position = 0;
                top_image = image_of(row_slice(last_rows, width, 0, top_margin), width);
                // Read after the cut. If 1200 rows are left at scale 0.25, the last 300 of 500
                // preview rows stay.
                const int h1 = band_height();
                preview_rows = row_slice(preview_rows, preview_width, std::max(0, rows - rounded(h1 * scale)),
                                         std::min(rows, rounded(h1 * scale)));
            } else {
                longstitch_crop_bottom(session.get());
                const int total = row_count(last_rows, width);
                bottom_image = image_of(row_slice(last_rows, width, total - bottom_margin, bottom_margin), width);
                preview_rows = row_slice(preview_rows, preview_width, 0, rounded(band_height() * scale));
            }
            ++generation;
            pending.reset();
            FrameResult result;
            result.ok = true;
            result.shift = shift;
            result.width = width;
            result.height = band_height();
            return finish(result);
        } catch (const std::exception& e) {
            FrameResult result;
            result.error = exception_text_of(e);
            result.revision = revision;
            return result;
        }
    }

    // Builds the full-size picture: top margin, band, bottom margin. It is null before the first
    // frame, when the image cannot be allocated or when the engine's export fails.
    QImage export_whole() const
    {
        if (!first)
            return {};
        const int t = rows_of(top_image);
        const int h = band_height();
        const int b = rows_of(bottom_image);
        QImage out(width, t + h + b, QImage::Format_ARGB32);
        if (out.isNull())
            return {};
        const qsizetype stride = qsizetype(width) * 4;
        for (int y = 0; y < t; ++y)
            std::memcpy(out.scanLine(y), top_image.constScanLine(y), static_cast<std::size_t>(stride));
        // Lines of a 32-bit QImage follow each other without padding, so the band can be written
        // as one block of stride * h bytes.
        uchar* band = out.scanLine(t);
        if (session) {
            if (!longstitch_export(session.get(), band, static_cast<std::size_t>(stride * h)))
                return {};
        } else {
            const Normalized normal = normalize(*first, direction);
            std::memcpy(band, normal.rows.constData() + first->top_margin * stride,
                        static_cast<std::size_t>(stride * h));
        }
        for (int y = 0; y < b; ++y)
            std::memcpy(out.scanLine(t + h + y), bottom_image.constScanLine(y), static_cast<std::size_t>(stride));
        return turned_back(out, direction);
    }
};

IncrementalStitcher::IncrementalStitcher(int preview_width, int side_margin, int ignore_top_pixels, QObject* parent)
    : QObject(parent), state_(std::make_shared<StitcherState>()), stopped_(std::make_shared<std::atomic<bool>>(false)),
      worker_(std::make_unique<SerialExecutor>())
{
    // A queued connection can carry a FrameResult only once its type is registered; the static
    // does this a single time for all stitchers.
    static const int registered = qRegisterMetaType<velqa::FrameResult>("velqa::FrameResult");
    Q_UNUSED(registered);
    // These are set before any task is queued, so the worker finds them in place. A preview width
    // of at least 1 keeps the scale above zero.
    state_->preview_width = std::max(1, preview_width);
    state_->side_margin = side_margin;
    state_->ignore_top_pixels = ignore_top_pixels;
}

IncrementalStitcher::~IncrementalStitcher()
{
    shutdown();
}

template <class Task> void IncrementalStitcher::queue(Task task)
{
    if (stopped_->load())
        return;
    // Tasks still queued when the stitcher shuts down see the flag and do nothing.
    worker_->submit([stopped = stopped_, task = std::move(task)]() mutable {
        if (!stopped->load())
            task();
    });
}

// Signals leave from the stitcher's own thread, never from the worker: a receiver connected
// directly (or one that goes away between two answers) is then never called from another thread
// while its owner reads or deletes it. The stitcher outlives every post, since shutdown joins the
// worker before the object can go; answers still on their way when it shuts down are dropped.
template <class Emit> void IncrementalStitcher::answer(Emit emit_answer)
{
    QMetaObject::invokeMethod(
        this,
        [stopped = stopped_, emit_answer = std::move(emit_answer)]() mutable {
            if (!stopped->load())
                emit_answer();
        },
        Qt::QueuedConnection);
}

// The frame is captured by value, so the caller may let go of its own. StepFailed is not a
// std::exception and needs its own handler. Success and failure both end in one frame_done.
void IncrementalStitcher::submit(const StitchFrame& frame)
{
    queue([this, state = state_, frame] {
        FrameResult result;
        try {
            result = state->submit(frame);
        } catch (const StepFailed& failure) {
            result = failed(frame, failure.text);
        } catch (const std::exception& e) {
            result = failed(frame, exception_text_of(e));
        }
        answer([this, result] { emit frame_done(result); });
    });
}

void IncrementalStitcher::prepare_extension(const StitchFrame& frame, quint64 token)
{
    queue([this, state = state_, frame, token] {
        bool ok = false;
        try {
            ok = state->prepare(frame, token);
        } catch (const std::exception&) {
            // An exception counts as a refusal, and the reset leaves nothing that a commit could
            // pick up.
            state->pending.reset();
        }
        answer([this, token, ok] { emit extension_ready(token, ok); });
    });
}

// Waits for the worker, so it blocks until the tasks queued before it are done. Their signals are
// posted and can arrive after this returns. The flag is checked again inside the task, as shutdown
// may come in between.
FrameResult IncrementalStitcher::commit_extension(quint64 token, quint64 revision)
{
    if (stopped_->load())
        return {};
    auto future = worker_->submit([state = state_, stopped = stopped_, token, revision] {
        return stopped->load() ? FrameResult{} : state->commit(token, revision);
    });
    return future.valid() ? future.get() : FrameResult{};
}

// Comparing tokens keeps a late discard from dropping a newer extension.
void IncrementalStitcher::discard_extension(quint64 token)
{
    queue([state = state_, token] {
        if (state->pending && state->pending->token == token)
            state->pending.reset();
    });
}

void IncrementalStitcher::crop(const QString& edge)
{
    queue([this, state = state_, edge] {
        // Without a session no signal follows, so a caller must not count on crop_done for every
        // crop.
        if (const std::optional<FrameResult> result = state->crop(edge))
            answer([this, done = *result] { emit crop_done(done); });
    });
}

// Queued behind the frames already submitted, so the picture includes those that joined. The
// caller is blocked meanwhile.
QImage IncrementalStitcher::export_image()
{
    if (stopped_->load())
        return {};
    auto future = worker_->submit(
        [state = state_, stopped = stopped_] { return stopped->load() ? QImage() : state->export_whole(); });
    return future.valid() ? future.get() : QImage();
}

// Runs in its turn on the worker: frames submitted earlier are still stitched and answered, later
// ones begin a new capture.
void IncrementalStitcher::restart()
{
    queue([state = state_] {
        state->clear();
        ++state->generation;
    });
}

// The order matters: the flag makes waiting tasks and answers do nothing, stop ends the worker,
// and only then may this thread clear the state. A second call, such as the destructor's, returns
// at once.
void IncrementalStitcher::shutdown()
{
    if (stopped_->exchange(true))
        return;
    worker_->stop();
    state_->clear();
}

} // namespace velqa
