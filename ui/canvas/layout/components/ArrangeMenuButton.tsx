// The "布局" button and its menu of arrangements.

import { useDropdown } from "@/widgets";
import type { Arrangement } from "../model/arrange";

const ENTRIES: readonly { arrangement: Arrangement; label: string }[] = [
  { arrangement: "grid", label: "宫格排列" },
  { arrangement: "horizontal", label: "水平排列" },
  { arrangement: "vertical", label: "垂直排列" },
];

/** Three entries of 26 px, the padding and the gap: enough to tell whether the menu fits below. */
const MENU_HEIGHT_PX = 100;

export function ArrangeMenuButton({ onArrange }: { onArrange: (arrangement: Arrangement) => void }) {
  // Opens upwards where the window has no room below the toolbar.
  const menu = useDropdown({ direction: "auto", estimateMenuHeight: () => MENU_HEIGHT_PX });
  return (
    <span className="selection-toolbar__menu-anchor">
      <button
        ref={menu.triggerRef}
        type="button"
        className="selection-toolbar__button"
        aria-haspopup="menu"
        aria-expanded={menu.open}
        onClick={menu.toggle}
      >
        布局
      </button>
      {menu.open && (
        <div ref={menu.menuRef} role="menu" className={`selection-toolbar__menu${menu.dropUp ? " selection-toolbar__menu--up" : ""}`}>
          {ENTRIES.map(({ arrangement, label }) => (
            <button
              key={arrangement}
              type="button"
              role="menuitem"
              className="selection-toolbar__menu-item"
              onClick={() => {
                onArrange(arrangement);
                menu.setOpen(false);
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </span>
  );
}
