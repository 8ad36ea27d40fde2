// The model picker: the node's model on the trigger, and a list of the offered models, led by the
// node's offline model when it has one. A catalogue may offer hundreds: only the options in view are
// drawn, each a fixed height.

import { useMemo, useRef, type CSSProperties } from "react";
import { useDropdown } from "@/widgets";
import { useCanvasPopupArea } from "../../../frame";
import { OverNodesPopup } from "./OverNodesPopup";
import type { ModelOption } from "@/backend";
import { OFFLINE_MODEL_MESSAGE } from "../model/kinds";
import { modelChangePatch } from "../model/modelChoice";
import { writeNodeData } from "../wiring/nodeWrites";
import type { ModelChoice } from "../wiring/useModelChoice";
import { ModelLogoBadge } from "./ModelLogoBadge";
import { useDescriptionMarquee } from "./useDescriptionMarquee";
import { useListWindow } from "./useListWindow";

const LIST_HEIGHT_ESTIMATE_PX = 400;
/** An option's height with its description line, and without one. */
const OPTION_HEIGHT_PX = 44;
const PLAIN_OPTION_HEIGHT_PX = 30;
const optionHeight = (option: ModelOption) => (option.description !== "" ? OPTION_HEIGHT_PX : PLAIN_OPTION_HEIGHT_PX);
const SHOWN_TAGS = new Set(["上新", "限时5折"]);
const NO_MODEL_LABEL = "选择模型";

export interface ModelPickerProps {
  nodeId: string;
  choice: ModelChoice;
}

function OptionText({ option, marqueeStyle }: { option: ModelOption; marqueeStyle: CSSProperties | undefined }) {
  return (
    <span className="gen-model__text">
      <span className="gen-model__name">
        {option.name}
        {option.tag && SHOWN_TAGS.has(option.tag) && <span className="gen-model__tag">{option.tag}</span>}
      </span>
      {option.description !== "" && (
        <span className="gen-model__desc" data-marquee-id={option.id}>
          <span className="gen-model__desc-text" style={marqueeStyle}>
            {option.description}
          </span>
        </span>
      )}
    </span>
  );
}

export function ModelPicker({ nodeId, choice }: ModelPickerProps) {
  const popupArea = useCanvasPopupArea();
  const dropdown = useDropdown<HTMLButtonElement, HTMLDivElement>({
    direction: "auto",
    estimateMenuHeight: () => LIST_HEIGHT_ESTIMATE_PX,
    area: popupArea,
  });
  const listRef = useRef<HTMLDivElement>(null);
  const rowsRef = useRef<HTMLDivElement>(null);
  const marquee = useDescriptionMarquee(listRef, dropdown.open);
  const { offline, selected, options } = choice;
  const heights = useMemo(() => options.map(optionHeight), [options]);
  const { shown: rows, onScroll } = useListWindow(listRef, rowsRef, heights, dropdown.open, LIST_HEIGHT_ESTIMATE_PX);
  const shown = offline ?? selected;

  const pick = (id: string) => {
    dropdown.setOpen(false);
    writeNodeData(nodeId, modelChangePatch(choice.storedId, id));
  };

  return (
    <div className="gen-model">
      <button
        type="button"
        ref={dropdown.triggerRef}
        className={`gen-picker-trigger gen-model__trigger${offline ? " gen-model__trigger--offline" : ""}`}
        disabled={options.length === 0}
        onClick={dropdown.toggle}
      >
        {shown && <ModelLogoBadge logo={shown.logo} name={shown.name} id={shown.id} />}
        <span className="gen-model__trigger-name">{shown?.name ?? NO_MODEL_LABEL}</span>
      </button>
      {dropdown.open && (
        <OverNodesPopup trigger={dropdown.triggerRef} up={dropdown.dropUp}>
          <div
            ref={(element) => {
              dropdown.menuRef.current = element;
              listRef.current = element;
            }}
            className={`gen-popup gen-model__list${dropdown.dropUp ? " gen-popup--up" : ""}`}
            style={{ maxHeight: dropdown.menuMaxHeight }}
            role="listbox"
            onScroll={onScroll}
          >
            {offline && (
              <>
                <div className="gen-model__option gen-model__option--offline" role="option" aria-disabled="true" aria-selected="false">
                  <ModelLogoBadge logo={offline.logo} name={offline.name} id={offline.id} />
                  <span className="gen-model__text">
                    <span className="gen-model__name">{offline.name}</span>
                    <span className="gen-model__desc">{OFFLINE_MODEL_MESSAGE}</span>
                  </span>
                </div>
                <div className="gen-model__separator" role="separator" />
              </>
            )}
            <div ref={rowsRef} style={{ paddingTop: rows.before, paddingBottom: rows.after }}>
              {options.slice(rows.first, rows.end).map((option) => {
                const active = option.id === selected?.id;
                return (
                  <button
                    key={option.id}
                    type="button"
                    role="option"
                    aria-selected={active}
                    className={`gen-model__option${active ? " gen-model__option--active" : ""}`}
                    style={{ height: optionHeight(option) }}
                    onClick={() => pick(option.id)}
                    {...marquee.handlers(option.id)}
                  >
                    <ModelLogoBadge logo={option.logo} name={option.name} id={option.id} />
                    <OptionText option={option} marqueeStyle={marquee.textStyle(option.id)} />
                  </button>
                );
              })}
            </div>
          </div>
        </OverNodesPopup>
      )}
    </div>
  );
}
