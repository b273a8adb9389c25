#pragma once
// A picture tinted by the colour, or a plain rectangle of the colour when there is no picture.
// Simple draws the picture stretched over the rectangle; Sliced keeps the picture's border
// (nine-slice) at its size and stretches the middle.

#include "platform/engine/Graphic.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/Sprite.h"

namespace steplog {

class Image : public Graphic, public LayoutSource {
    STEPLOG_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced };

    const SpritePtr& GetSprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite);
    Type GetType() const { return type_; }
    void SetType(Type type) { type_ = type; }
    // Keeps the picture's aspect ratio inside the rectangle (Simple only), centred.
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    void Draw(RenderContext& context, const Affine2D& localToPixels) override;
    // Layout source: the picture's natural size as preferred size.
    float PreferredWidth() const override;
    float PreferredHeight() const override;

private:
    SpritePtr sprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
};

}  // namespace steplog
