#pragma once

namespace updraft {

class TarvoCrossPromo;

// Builds the promotion's four views on a canvas of their own below the component's object
// (so they survive scene loads with it), over the menu and under the pop-ups, and hands them
// to the component: the banner, the drawer, the more-games list and the full-screen promotion.
void buildCrossPromoViews(TarvoCrossPromo& promo);

} // namespace updraft
