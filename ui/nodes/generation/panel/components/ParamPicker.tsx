// The parameter picker: a summary on the trigger, and per visible parameter its option buttons
// (ratio buttons with a preview) or its slider. Choosing keeps the picker open.

import { useRef } from "react";
import { isRangeField, type ParamField } from "@/backend";
import { useDropdown } from "@/widgets";
import { useCanvasPopupArea } from "../../../frame";
import { OverNodesPopup } from "./OverNodesPopup";
import { isRatioGroup, paramGroupTitle, paramTriggerLabel, ratioRectangle } from "../model/paramDisplay";
import type { ParamChoice } from "../wiring/useParamChoice";
import { ParamSlider } from "./ParamSlider";

const PANEL_HEIGHT_ESTIMATE_PX = 480;
const NOTHING_TO_PICK = "当前模型没有可调参数";

/** A parameter with neither options nor a range has nothing to pick from. */
const hasChoices = (field: ParamField) => isRangeField(field) || field.options.length > 0;

function RatioPreview({ value }: { value: string }) {
  const { width, height } = ratioRectangle(value);
  return (
    <span className="gen-ratio__box" aria-hidden="true">
      <span className="gen-ratio__rect" style={{ width, height }} />
    </span>
  );
}

interface OptionGroupProps {
  field: ParamField;
  title: string;
  value: string | undefined;
  onPick: (key: string, value: string) => void;
}

function OptionGroup({ field, title, value, onPick }: OptionGroupProps) {
  const ratio = isRatioGroup(field);
  return (
    <div className="gen-param">
      <div className="gen-param__title" title={field.desc || undefined}>
        {title}
      </div>
      <div className="gen-param__options">
        {field.options.map((option) => (
          <button
            key={option.value}
            type="button"
            className={`gen-param__option${ratio ? " gen-ratio" : ""}${option.value === value ? " gen-param__option--active" : ""}`}
            aria-pressed={option.value === value}
            onClick={() => onPick(field.key, option.value)}
          >
            {ratio && <RatioPreview value={option.value} />}
            <span>{option.label}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

export function ParamPicker({ params }: { params: ParamChoice }) {
  const popupArea = useCanvasPopupArea();
  const dropdown = useDropdown<HTMLButtonElement, HTMLDivElement>({
    direction: "auto",
    estimateMenuHeight: () => PANEL_HEIGHT_ESTIMATE_PX,
    area: popupArea,
  });
  const { visibleFields, values } = params;
  const shown = visibleFields.filter(hasChoices);
  // With nothing to pick the picker does not open: an empty panel would only cover the prompt.
  const open = dropdown.open && shown.length > 0;
  // A slider written as the picker closes must not lose a change made just before.
  const latest = useRef(params);
  latest.current = params;
  const write = (key: string, value: string) => latest.current.setValues({ ...latest.current.values, [key]: value });

  return (
    <div className="gen-params">
      <button
        type="button"
        ref={dropdown.triggerRef}
        className="gen-picker-trigger gen-params__trigger"
        disabled={shown.length === 0}
        title={shown.length === 0 ? NOTHING_TO_PICK : undefined}
        onClick={dropdown.toggle}
      >
        {paramTriggerLabel(visibleFields, values)}
      </button>
      {open && (
        <OverNodesPopup trigger={dropdown.triggerRef} up={dropdown.dropUp}>
          <div
            ref={dropdown.menuRef}
            className={`gen-popup gen-params__panel${dropdown.dropUp ? " gen-popup--up" : ""}`}
            style={{ maxHeight: dropdown.menuMaxHeight }}
          >
            {shown.map((field) => {
              const title = paramGroupTitle(field);
              return isRangeField(field) ? (
                <ParamSlider key={field.key} field={field} title={title} value={values[field.key]} onCommit={write} />
              ) : (
                <OptionGroup key={field.key} field={field} title={title} value={values[field.key]} onPick={write} />
              );
            })}
          </div>
        </OverNodesPopup>
      )}
    </div>
  );
}
