#pragma once
// Preparation: the photo turned (camera path), the central strip cut and shrunk to 400 pixels,
// then contrasted for the box search.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/pictures/Picture.h"
#include "recognition/Stage.h"

namespace steplog {

class PrepareStage : public Stage {
public:
    enum class Kind {
        // The first reading's: the strip's brightness cut off at 140, blurred and contrasted; the
        // colour strip is kept for a second reading.
        First,
        // The second reading's: the brightness as the largest channel (a saturated blue or red
        // digit is as bright as a white one), its levels stretched from the strip's background to
        // its brightest characters, then the first reading's cut-off, blur and contrast.
        Second,
    };
    explicit PrepareStage(Kind kind) : kind_(kind) {}
    // In: pass.picture (a photo when pass.cutTurned is set, else a cut strip). Out: pass.picture
    // prepared, pass.strip (first reading). Stops the pass when no strip can be cut.
    void Run(Pass& pass) const override;

    // Turns (camera path), cuts the central strip and shrinks it to 400 pixels. False (logged)
    // when the picture is too small to give a strip.
    static bool CutStrip(Picture& texture, bool shouldRotateTexture);
    // The part of a width x height picture that CutStrip reads (the whole picture when it cuts no
    // strip), for a reader of photo files that decodes only that part (LoadPicture's region).
    static PictureRegion StripRegion(int width, int height, bool shouldRotateTexture);
    // CutStrip for a part of a photo that holds that region (LoadPicturePart): the same strip as
    // from the whole photo, left in part.picture.
    static bool CutStrip(PicturePart& part, bool shouldRotateTexture);
    // The cut strip straight from a photo file (JPEG decoded at a reduced scale down to
    // minLongSide, as LoadPicture does): the same strip as CutStrip of the decoded photo, made row
    // by row as the photo is decoded, without the photo ever held whole. nullopt (logged) when the
    // file is not a readable picture; an empty picture when the photo gives no strip.
    static std::optional<Picture> DecodeStrip(std::string_view bytes, int minLongSide,
                                              bool shouldRotateTexture);
    static std::optional<Picture> LoadStrip(const std::filesystem::path& path, int minLongSide,
                                            bool shouldRotateTexture);
    // The first reading's contrast of a cut strip: cut-off, blur, adaptive contrast.
    static void Contrast(Picture& strip);
    // The second reading's preparation of a cut strip.
    static void PrepareSecondReading(Picture& strip);
    // Its first step: gray from the largest channel, stretched from the background to the
    // brightest characters.
    static void StretchLargestChannel(Picture& strip);

private:
    Kind kind_;
};

}  // namespace steplog
