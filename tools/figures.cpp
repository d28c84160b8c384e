/*
 * Builds explanatory pictures from the raycaster's cells and wall slices, and loads and joins
 * finished pictures. Cells read from text can be drawn as an enlarged grid, while the slice
 * picture casts the world itself, works one column out again and compares it with the frame that
 * the cast left. Pictures loaded from PNG files can be set side by side in a strip. Functions that
 * can fail return an error text, empty on success, and hand their result back through a reference,
 * so a caller must look at the text before using the result.
 */
#include "tools/figures.h"

#include <png.h>

#include <cmath>
#include <cstring>

#include "core/plain/caster_steps.h"

// Cells are stored while the text is still being checked, so after an error `cells` may hold a
// mixture of new and old values.
std::string ParseCellsText(const std::string& text, CellFrame& cells)
{
    constexpr std::size_t lineLength = frameColumns + 1;
    // With 128 digits and a newline in each of 72 lines, the size must be 9288. Checking it first
    // keeps every index below inside the text.
    if (text.size() != lineLength * frameRows) {
        return "a cell frame is " + std::to_string(lineLength * frameRows) + " bytes (72 lines of 128 digits), not " +
               std::to_string(text.size());
    }
    for (int row = 0; row < frameRows; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * lineLength;
        // The right total can still hide lines of unequal length, so each newline must be in its
        // place: row 2 starts at 258 and ends at 386.
        if (text[start + frameColumns] != '\n') {
            return "line " + std::to_string(row + 1) + " is not 128 digits long";
        }
        for (int column = 0; column < frameColumns; ++column) {
            const char digit = text[start + static_cast<std::size_t>(column)];
            if (digit < '0' || digit > '2') {
                return "line " + std::to_string(row + 1) + " holds a character other than 0, 1 and 2";
            }
            cells[static_cast<std::size_t>(row * frameColumns + column)] = digit - '0';
        }
    }
    return {};
}

namespace {

std::uint32_t CellColour(std::int32_t value)
{
    switch (value) {
    case cellEmpty: return figurecolours::empty;
    case cellWall: return figurecolours::wall;
    default: return figurecolours::panel;
    }
}

// Outline of the rectangle [x0, x1) by [y0, y1), `thickness` pixels wide, inside it.
void Outline(Picture& picture, int x0, int y0, int x1, int y1, int thickness, std::uint32_t colour)
{
    picture.Fill(x0, y0, x1, y0 + thickness, colour);
    picture.Fill(x0, y1 - thickness, x1, y1, colour);
    picture.Fill(x0, y0, x0 + thickness, y1, colour);
    picture.Fill(x1 - thickness, y0, x1, y1, colour);
}

}  // namespace

Picture DrawCellsPicture(const CellFrame& cells, int scale)
{
    // The picture starts out all grid colour and the cells are filled in over it. The extra pixel
    // closes the grid at the right and bottom: at scale 3 the picture is 385 by 217, the first
    // cell covers pixels 1 and 2, and pixel 3 stays grid.
    Picture picture(frameColumns * scale + 1, frameRows * scale + 1, figurecolours::grid);
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            picture.Fill(column * scale + 1, row * scale + 1, (column + 1) * scale, (row + 1) * scale,
                         CellColour(cells[static_cast<std::size_t>(row * frameColumns + column)]));
        }
    }
    return picture;
}

// `column` must lie in 0 to frameColumns - 1, as it is used as an index unchecked. `picture` is
// left alone when the column has no slice to show, but is partly drawn when the comparison with
// the frame fails.
std::string DrawSlicePicture(Raycaster& world, int column, Picture& picture)
{
    std::array<ColumnHit, frameColumns> hits{};
    // Besides filling `hits`, the cast leaves the frame that the rows are compared with further
    // down.
    world.CastFramePlain(hits.data());
    const ColumnHit& hit = hits[static_cast<std::size_t>(column)];
    if (hit.edge) {
        return "column " + std::to_string(column) + " is an edge column: it has no slice";
    }
    // Written as a negated range so that a height that is not a number is turned away too.
    if (!(hit.height >= 1.0 && hit.height < 1e6)) {
        return "column " + std::to_string(column) + " has no slice that can be shown";
    }
    const WallPattern& pattern = wallPatterns[hit.pattern];
    // Four units of `tex` make one pattern column, and the mask wraps at 16: 37 gives column 9,
    // and 64 gives column 0 again.
    const int patternColumn = static_cast<int>(std::trunc(hit.tex * 0.25)) & 15;

    // Layout: the pattern, its chosen column, room for the guide lines, the frame column.
    constexpr int margin = 16;
    constexpr int patternCell = 12;
    constexpr int columnCell = 32;            // one pattern row of the chosen column
    constexpr int frameCell = 8;              // one frame row
    // Sixteen enlarged pattern rows and 64 frame rows both come to 512 pixels, so the two columns
    // stand level.
    constexpr int tall = 16 * columnCell;     // = 64 frame rows
    constexpr int patternX = margin;
    constexpr int columnX = patternX + 16 * patternCell + 48;
    constexpr int frameX = columnX + columnCell + 160;
    constexpr int stripWidth = 48;
    // The parts add up to 512 by 544 pixels, with the enlarged column at x 256 and the frame
    // column at x 448.
    picture = Picture(frameX + stripWidth + margin, tall + 2 * margin, figurecolours::background);

    // Shown top of the wall first: display row d is stored row 15 - d.
    for (int d = 0; d < 16; ++d) {
        const std::uint32_t word = pattern[static_cast<std::size_t>(15 - d)];
        for (int k = 0; k < 16; ++k) {
            // A set bit is a gap in the wall and a clear bit is wall. Bit 0 is drawn leftmost.
            const std::uint32_t colour = (word >> k & 1u) != 0 ? figurecolours::empty : figurecolours::wall;
            picture.Fill(patternX + k * patternCell, margin + d * patternCell, patternX + (k + 1) * patternCell,
                         margin + (d + 1) * patternCell, colour);
        }
        const std::uint32_t colour = (word >> patternColumn & 1u) != 0 ? figurecolours::empty : figurecolours::wall;
        picture.Fill(columnX, margin + d * columnCell, columnX + columnCell, margin + (d + 1) * columnCell, colour);
        Outline(picture, columnX, margin + d * columnCell, columnX + columnCell, margin + (d + 1) * columnCell, 1,
                figurecolours::grid);
    }
    // Drawn after the cells and two pixels outside them, so the outline hides no part of the
    // pattern.
    Outline(picture, patternX + patternColumn * patternCell - 2, margin - 2,
            patternX + (patternColumn + 1) * patternCell + 2, margin + 16 * patternCell + 2, 2,
            figurecolours::highlight);
    Outline(picture, columnX - 2, margin - 2, columnX + columnCell + 2, margin + tall + 2, 2, figurecolours::highlight);
    // From the outlined pattern column to its enlargement.
    const double patternRight = patternX + (patternColumn + 1) * patternCell + 2;
    picture.Line(patternRight, margin - 2, columnX - 3, margin - 2, figurecolours::guide);
    picture.Line(patternRight, margin + 16 * patternCell + 1, columnX - 3, margin + tall + 1, figurecolours::guide);

    // The frame column, worked out row by row as the caster does it; it must agree with
    // the frame the cast left.
    const int rowStart = static_cast<int>(hit.top < 0.0 ? 0.0 : hit.top);
    // `rowLimit` is exclusive. A slice that reaches past a view of 64 rows gets the limit 63, so
    // row 62 is the last that can hold wall.
    const int rowLimit = static_cast<int>(hit.bottom >= world.viewRows ? world.viewRows - 1.0 : hit.bottom);
    // A band is a run of frame rows that read the same pattern row; -1 means that none is open
    // yet.
    int bandStart = -1;
    int bandRow = -1;
    // Draws the two guide lines of the open band, from the top and bottom of its pattern row to
    // the top of its first frame row and the bottom of its last. `limit` is the row after the
    // last.
    const auto closeBand = [&](int limit) {
        if (bandRow < 0) {
            return;
        }
        const double fromX = columnX + columnCell;
        picture.Line(fromX, margin + bandRow * columnCell, frameX - 1, margin + bandStart * frameCell,
                     figurecolours::guide);
        picture.Line(fromX, margin + (bandRow + 1) * columnCell - 1, frameX - 1, margin + limit * frameCell - 1,
                     figurecolours::guide);
    };
    for (int j = 0; j < panelFirstRow; ++j) {
        std::uint32_t colour = figurecolours::empty;
        if (j >= rowStart && j < rowLimit) {
            // Measured from the true top and not from `rowStart`, so a slice cut off by the view
            // keeps its proportions. Row 0 is the top of the wall, which is stored row 15.
            const int r = caster::PatternRow(j - hit.top, hit.height);
            if (r != bandRow) {
                // The old band must be closed before its row and start are overwritten.
                closeBand(j);
                bandRow = r;
                bandStart = j;
            }
            if ((pattern[static_cast<std::size_t>(15 - r)] >> patternColumn & 1u) == 0) {
                colour = caster::Stippled(hit.perp, j, column) ? figurecolours::stippled : figurecolours::wall;
            }
        }
        // A stippled cell counts as unpainted, because the frame holds no wall there; only this
        // picture gives it a colour of its own.
        const bool painted = colour == figurecolours::wall;
        if (painted != (world.frame[static_cast<std::size_t>(j * frameColumns + column)] == cellWall)) {
            return "the slice worked out for row " + std::to_string(j) + " disagrees with the frame";
        }
        picture.Fill(frameX, margin + j * frameCell, frameX + stripWidth, margin + (j + 1) * frameCell, colour);
    }
    // The last band has no following row to close it.
    closeBand(rowLimit);
    // The row lines come after the fills, which would cover them. The loop runs to panelFirstRow
    // itself to draw the line under the last row.
    for (int j = 0; j <= panelFirstRow; ++j) {
        picture.Fill(frameX, margin + j * frameCell, frameX + stripWidth, margin + j * frameCell + 1,
                     figurecolours::rowLine);
    }
    Outline(picture, frameX - 1, margin, frameX + stripWidth + 1, margin + tall + 1, 1, figurecolours::rowLine);
    return {};
}

std::string DrawStrip(const std::vector<Picture>& pictures, int gap, Picture& strip)
{
    // This also guards front() and the size() - 1 below, which need at least one picture.
    if (pictures.empty()) {
        return "no pictures to put side by side";
    }
    int width = 0;
    for (const Picture& picture : pictures) {
        if (picture.height != pictures.front().height) {
            return "the pictures of a strip must be of one height";
        }
        width += picture.width;
    }
    // Gaps lie only between pictures: widths 100 and 50 with a gap of 10 give 160. The gap columns
    // are never set, so they keep the colour the strip starts with.
    width += gap * static_cast<int>(pictures.size() - 1);
    strip = Picture(width, pictures.front().height, figurecolours::stripGap);
    int x = 0;
    for (const Picture& picture : pictures) {
        for (int y = 0; y < picture.height; ++y) {
            for (int px = 0; px < picture.width; ++px) {
                strip.Set(x + px, y, picture.At(px, y));
            }
        }
        x += picture.width + gap;
    }
    return {};
}

std::string ReadPng(const std::string& path, Picture& picture)
{
    png_image image;
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return "cannot read " + path + ": " + image.message;
    }
    // The tools' own pictures are a few megapixels at most.
    if (static_cast<unsigned long long>(image.width) * image.height > (1ull << 26)) {
        // Leaving between the two read calls means freeing libpng's state here; the finishing call
        // frees it itself.
        png_image_free(&image);
        return "cannot read " + path + ": the image is too large";
    }
    // The format must be set before the size is worked out, as it decides the three bytes per
    // pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // With no background given, transparent pixels are blended onto the buffer, whose zeros make
    // them black. The stride of 0 means rows without padding.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        return "cannot read " + path + ": " + image.message;
    }
    picture = Picture(static_cast<int>(image.width), static_cast<int>(image.height), 0);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // The bytes 9C, B4, D8 become 0xFF9CB4D8: opaque, with red highest.
        picture.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                            static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    return {};
}
