// The "布局" button and its menu of arrangements.

import { useDropdown } from "@/widgets";
import type { Arrangement } from "../model/arrange";

const ENTRIES: readonly { arrangement: Arrangement; label: string }[] = [
  { arrangement: "grid", label: "宫格排列" },
  { arrangement: "horizontal", label: "水平排列" },
  { arrangement: "vertical", label: "垂直排列" },
];

export function ArrangeMenuButton({ onArrange }: { onArrange: (arrangement: Arrangement) => void }) {
  const menu = useDropdown();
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
        <div ref={menu.menuRef} role="menu" className="selection-toolbar__menu">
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
