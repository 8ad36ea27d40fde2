import { setCanvasSetting } from "../../view/wiring/viewSettings";
import { useUpstreamDisplay } from "../wiring/upstreamDisplay";
import { ToolbarButton } from "./ToolbarButton";

/** Switches how reference media show in the properties panels, for every reader at once. */
export function UpstreamDisplayToggle() {
  const mode = useUpstreamDisplay();
  return (
    <ToolbarButton
      icon="upstream"
      label="切换素材显示方式"
      title={mode === "thumb" ? "切换为文字列表" : "切换为缩略图"}
      onClick={() => setCanvasSetting("upstreamDisplay", mode === "thumb" ? "chip" : "thumb")}
    />
  );
}
