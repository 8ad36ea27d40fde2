// A project's tag as a chip. A hand-edited tag may be of any length: its text is cut with an
// ellipsis at a bounded width and the chip's tooltip tells it whole, while what the chip holds
// besides (a count, a remove button) stays whole beside it.

import type { ReactNode } from "react";

export interface TagChipProps {
  tag: string;
  /** Classes besides the chip's own. */
  className?: string;
  /** Makes the chip a button. */
  onClick?: () => void;
  /** What follows the tag's text. */
  children?: ReactNode;
}

export function TagChip({ tag, className, onClick, children }: TagChipProps) {
  const classes = className ? `home-chip home-chip--tag ${className}` : "home-chip home-chip--tag";
  const content = (
    <>
      <span className="home-chip__tag">{tag}</span>
      {children}
    </>
  );
  return onClick ? (
    <button type="button" className={classes} title={tag} onClick={onClick}>
      {content}
    </button>
  ) : (
    <span className={classes} title={tag}>
      {content}
    </span>
  );
}
