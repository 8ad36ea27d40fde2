// The sort button: shows the current sort and opens the list of the three.

import { useDropdown } from "@/widgets";
import { SORT_KEYS, SORT_LABELS, type SortKey } from "../model/projectList";

export function SortMenu({ sort, onSort }: { sort: SortKey; onSort: (sort: SortKey) => void }) {
  const menu = useDropdown<HTMLButtonElement, HTMLDivElement>();
  return (
    <div className="home-sort">
      <button type="button" ref={menu.triggerRef} className="home-button" onClick={menu.toggle}>
        {SORT_LABELS[sort]} ▾
      </button>
      {menu.open && (
        <div ref={menu.menuRef} role="menu" className="home-menu home-menu--right">
          {SORT_KEYS.map((key) => (
            <button
              key={key}
              type="button"
              role="menuitemradio"
              aria-checked={key === sort}
              className={key === sort ? "home-menu__item home-menu__item--current" : "home-menu__item"}
              onClick={() => {
                menu.setOpen(false);
                onSort(key);
              }}
            >
              {SORT_LABELS[key]}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
